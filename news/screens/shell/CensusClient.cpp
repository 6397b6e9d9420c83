/*
 * Keeps the census context and labels in one client for the whole process. Each setter call is
 * recorded as a line of text, in call order, for tests to read, and reset empties the context, the
 * labels and the record. The setters and reset check that they run on the main thread.
 */
#include "news/screens/shell/CensusClient.h"

#include "platform/core/diagnostics/Log.h"
#include "platform/core/files/Bundle.h"

namespace services {

CensusClient& CensusClient::sharedClient() {
    static auto* client = new CensusClient();  // kept for the life of the process
    return *client;
}

std::string CensusClient::applicationContext() {
    auto bundle = core::Bundle::mainBundle();
    core::Value name = bundle->objectForInfoDictionaryKey("CFBundleName");
    core::Value version = bundle->objectForInfoDictionaryKey("CFBundleShortVersionString");
    // A bundle whose name is not text gives "application". The version is appended after one space
    // only when it is non-empty text, so a bundle without one gives just the name.
    std::string context = name.isString() ? name.string() : std::string("application");
    if (version.isString() && !version.string().empty()) context += " " + version.string();
    return context;
}

void CensusClient::setAppContext(std::string context) {
    CORE_CHECK_THREAD(threadChecker_);
    calls_.push_back("setAppContext " + context);
    appContext_ = std::move(context);
    CORE_LOG("census: application context %@", appContext_);
}

void CensusClient::setLabels(const core::Dictionary& labels) {
    CORE_CHECK_THREAD(threadChecker_);
    std::string text;
    for (const auto& [key, value] : labels) {
        if (!text.empty()) text += " ";
        // Each pair becomes key=value, joined by single spaces in the dictionary's own order. An
        // empty dictionary records "setLabels " with nothing after it.
        text += key.description() + "=" + value.description();
    }
    calls_.push_back("setLabels " + text);
    labels_ = labels;
    CORE_LOG("census: labels %@", text);
}

void CensusClient::reset() {
    CORE_CHECK_THREAD(threadChecker_);
    appContext_.clear();
    labels_ = core::Dictionary();
    calls_.clear();
}

}  // namespace services
