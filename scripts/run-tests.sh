#!/usr/bin/env bash
# The whole test suite on the database file, then once more on a throw-away database server (a
# cluster in a temporary folder, run by an unprivileged user, on a local socket), stopped
# afterwards: every test program labelled server, that is all but the few that test the file
# itself (tests/CMakeLists.txt). Each case gets a database of its own, copied from a template.
# Usage: scripts/run-tests.sh [build folder, default build]
set -euo pipefail
cd "$(dirname "$0")/.."
build="${1:-build}"
ctest --test-dir "$build" --output-on-failure
CS_TEST_DATABASE="$(tests/support/pgcluster.sh start)"
export CS_TEST_DATABASE
trap 'tests/support/pgcluster.sh stop "$(sed "s/^host=\([^ ]*\).*/\1/" <<<"$CS_TEST_DATABASE")"' EXIT
ctest --test-dir "$build" -L server --output-on-failure
