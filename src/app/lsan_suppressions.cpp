// What LeakSanitizer is told to overlook in a sanitized build of the window: libdbus-1, which
// SDL loads for the screen saver and input methods, keeps its connection allocated until the
// process ends, by design (dbus_shutdown is not for applications to call). Its blocks are not ours
// and would turn every clean exit into status 1. Unused in a build without the sanitizer.
extern "C" const char* __lsan_default_suppressions() { return "leak:libdbus-1.so\n"; }
