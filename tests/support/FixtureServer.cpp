/*
 * Supplies the fixture server's default root from the build-defined KESTREL_FIXTURES_DIR.
 */
#include "tests/support/FixtureServer.h"

namespace testsupport {

std::string FixtureServer::fixturesDirectory() { return KESTREL_FIXTURES_DIR; }

}  // namespace testsupport
