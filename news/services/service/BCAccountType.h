#pragma once
// BCAccountType: the account type of the news service ("diz.brivo.service").
// Its login posts the login form to the configured news host, and succeeds
// only when that answer itself accepts the reader and opens a session (sets
// a session cookie); the session user then gives the account's identifier.
// The session cookies of the news hosts are deleted before the form goes, so
// a stale session of another reader can never stand in for a refused login.
//
// The account's password goes into its credential, which the account store
// keeps in the keychain only; nothing here logs or stores it elsewhere.
//
// The account type holds no session state: a granted login reports its
// account's identifier to the shared client (BCClient), which owns the
// signed-in session.
//
// Main thread only (checked); each completion is called exactly once, on the main thread.

#include <string>

#include "libs/accounts/HSAccountType.h"
#include "platform/core/threads/ThreadChecker.h"

class BCAccountType : public HSAccountType {
    CORE_OBJECT(BCAccountType)

public:
    BCAccountType();

    // `options`: a dictionary of texts, every entry sent as a form field
    // (BCClientLoginKey and BCClientPasswordKey among them).
    void requestAccessToAccountsWithOptions(const core::Value& options, RequestCompletion completion) override;
    // Granted when the session has a user.
    void checkAccessToAccount(core::Ref<HSAccount> account, CheckCompletion completion) override;

private:
    core::ThreadChecker threadChecker_{core::ThreadChecker::mainThread};
};
