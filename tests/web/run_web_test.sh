#!/bin/sh
# The browser test (web_test.mjs) as a test of the native build: the page built in ZK_WEB_BUILD
# (build-web by default) and puppeteer-core in tests/web/node_modules, which `make web` makes;
# skipped without them. Usage: run_web_test.sh HEADLESS_BIN
root=$(cd "$(dirname "$0")/../.." && pwd)
web=${ZK_WEB_BUILD:-$root/build-web}
if [ ! -f "$web/index.html" ]; then
  echo "run_web_test: no page built in $web (make web); skipped"
  exit 77
fi
if [ ! -d "$root/tests/web/node_modules/puppeteer-core" ]; then
  echo "run_web_test: puppeteer-core is not installed in tests/web (make web); skipped"
  exit 77
fi
exec timeout 280 node "$root/tests/web/web_test.mjs" "$web" "$1" "${ZK_WEB_TEST_OUT:-$web/test-out}"
