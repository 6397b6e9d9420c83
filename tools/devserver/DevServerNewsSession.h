#pragma once
// The development server's news session: a login form that opens a session
// (a cookie) for the sample reader, the session user behind that cookie, and
// answers to the news posts and account operations, each with its status
// entry. The password is a development sample, never a real secret; the
// server takes it from KESTREL_DEVSERVER_PASSWORD when that is set.

#include <cstddef>
#include <string>

#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// The sample reader (the user of data/sess.json).
inline constexpr const char* SampleLogin = "lea";
inline constexpr const char* SampleEmail = "lea@example.org";
// The sample reader's member identifier ("id_type" of data/sess.json).
inline constexpr const char* SampleReaderIdentifier = "42";
// A new password shorter than this is refused.
inline constexpr std::size_t MinimumPasswordLength = 6;
// The development sample password, used when KESTREL_DEVSERVER_PASSWORD is unset.
inline constexpr const char* DefaultSamplePassword = "brivo-dev-sample";

// KESTREL_DEVSERVER_PASSWORD, or the default sample.
std::string samplePassword();

// Scripts the login, "/sess", the posts and the account operations on
// `server`; "/sess" answers the file `dataRoot`/sess.json to a request with
// an open session.
void installNewsSession(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& password);

}  // namespace devserver
