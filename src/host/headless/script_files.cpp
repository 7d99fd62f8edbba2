/*
 * Writes the pictures and screen dumps a script asks for into one output folder. snap and dump
 * each turn the stored screen into bytes and pass them to write_out; a failure there or a missing
 * screen becomes a ScriptError with the command's line.
 */
#include "host/headless/script_files.h"

#include <utility>

#include "host/common/picture.h"
#include "host/common/png.h"
#include "host/common/session_hash.h"

namespace zk {

OutDirFiles::OutDirFiles(std::string out_dir) : out_dir_(std::move(out_dir)) {}
OutDirFiles::~OutDirFiles() = default;

void OutDirFiles::write_out(const ScriptCommand& c, const std::vector<std::uint8_t>& bytes) {
    // The folder is opened on the first write and kept for later ones, so a script without files
    // does not touch it.
    if (!out_) out_ = std::make_unique<OutDir>(out_dir_);
    const std::string why = out_->write(c.file, bytes.data(), bytes.size());
    if (!why.empty())
        throw ScriptError(c.line, std::string(c.kind == ScriptCommand::snap ? "snap" : "dump") + ": cannot write " +
                                      quoted(c.file) + ": " + why);
}

void OutDirFiles::snap(const ScriptCommand& c, const Screen* screen) {
    if (!screen) throw ScriptError(c.line, "snap: nothing has been shown yet");
    // A snapshot holds the stored screen: blinking characters visible, no entry cursor.
    Picture picture;
    render_picture(*screen, Phases{true, false}, picture);
    const std::vector<std::uint8_t> png = encode_png(picture);
    // An empty result is how encode_png reports that it could not encode.
    if (png.empty()) throw ScriptError(c.line, "snap: this runner cannot encode PNG files");
    write_out(c, png);
}

void OutDirFiles::dump(const ScriptCommand& c, const Screen* screen) {
    if (!screen) throw ScriptError(c.line, "dump: nothing has been shown yet");
    write_out(c, screen_dump(*screen));
}

}  // namespace zk
