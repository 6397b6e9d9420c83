#pragma once
// The development server's news session: a login form that opens a session
// (a cookie) for the sample reader, the session user behind that cookie, and
// answers to the news posts and account operations, each with its status
// entry. The password is a development sample, never a real secret; the
// server takes it from KESTREL_DEVSERVER_PASSWORD when that is set.

#include <cstddef>
#include <ctime>
#include <functional>
#include <string>

#include "news/screens/scenarios/BCSampleData.h"
#include "tools/fixtureserver/FixtureServer.h"

namespace devserver {

// The sample reader (the user of data/sess.json), named with the news
// scenarios (news/screens/scenarios/BCSampleData.h).
using bcscenarios::SampleLogin;
inline constexpr const char* SampleEmail = "lea@example.org";
// The sample reader's member identifier ("id_type" of data/sess.json).
inline constexpr const char* SampleReaderIdentifier = "42";
// A new password shorter than this is refused.
inline constexpr std::size_t MinimumPasswordLength = 6;
// The development sample password, used when KESTREL_DEVSERVER_PASSWORD is unset.
using bcscenarios::DefaultSamplePassword;

// How long before the server's day the sample reader joined (about 13 months).
inline constexpr int SampleMembershipDays = 400;

// KESTREL_DEVSERVER_PASSWORD, or the default sample.
using bcscenarios::samplePassword;

// The session user's answer: the file `sessionFile` (data/sess.json) with
// its membership date ("date_insc") SampleMembershipDays days before `now`.
std::string sessionAnswer(const std::string& sessionFile, std::time_t now);

// Scripts the login, "/sess", the posts and the account operations on
// `server`; "/sess" answers sessionAnswer() to a request with an open
// session, its date counting back from `now` (the clock by default).
void installNewsSession(fixtureserver::FixtureServer& server, const std::string& dataRoot, const std::string& password,
                        std::function<std::time_t()> now = nullptr);

}  // namespace devserver
