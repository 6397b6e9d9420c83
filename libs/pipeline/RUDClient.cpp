/*
 * Wires the standard five-stage pipeline and builds the application's User-Agent. loadPipeline
 * runs on the first components() call and hands the merge stage whatever context_ holds at that
 * moment. getURL wraps a URL in a plain request and runs it.
 */
#include "libs/pipeline/RUDClient.h"

#include <sys/utsname.h>

#include <cstdlib>

#include "libs/pipeline/decode/RUDDecoder.h"
#include "libs/pipeline/fetch/RUDFetcher.h"
#include "libs/pipeline/map/RUDMapper.h"
#include "libs/pipeline/merge/RUDMerger.h"
#include "libs/pipeline/parse/RUDParser.h"
#include "platform/core/files/Bundle.h"
#include "platform/core/files/Paths.h"
#include "platform/net/URLRequest.h"

CORE_DEFINE_CLASS(RUDClient, RUDPipeline)

void RUDClient::loadPipeline() {
    setComponents(std::vector<core::Ref<RUDPipelineStage>>{
        std::make_shared<RUDFetcher>(), std::make_shared<RUDParser>(), std::make_shared<RUDDecoder>(),
        std::make_shared<RUDMapper>(), std::make_shared<RUDMerger>(context_)});
}

void RUDClient::getURL(const core::URL& url, CompletionBlock completionBlock) {
    process(core::Value(net::URLRequest::requestWithURL(url)), std::move(completionBlock));
}

namespace {

// A header value never carries line breaks or other control characters,
// whatever the system or the resources say.
std::string headerSafe(std::string text) {
    for (char& ch : text) {
        // Bytes below 0x20 and DEL become spaces, while bytes from 0x80 up, as in UTF-8 text,
        // stay.
        if (static_cast<unsigned char>(ch) < 0x20 || ch == 0x7f) ch = ' ';
    }
    return text;
}

std::string deviceModel() {
    // The first line of the file: the name ends with a line break.
    std::string model = core::Paths::readFile("/sys/devices/virtual/dmi/id/product_name").value_or("");
    // With no line break, find returns npos and substr keeps the whole text.
    model = model.substr(0, model.find('\n'));
    return model.empty() ? "Linux device" : model;
}

std::string localeIdentifier() {
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        if (!value || !*value) continue;
        std::string text(value);
        // Drops the codeset and modifier, so "de_DE.UTF-8" gives "de_DE". "C" and "POSIX" move on
        // to the next variable.
        text = text.substr(0, text.find_first_of(".@"));
        if (!text.empty() && text != "C" && text != "POSIX") return text;
    }
    return "en_US_POSIX";
}

}  // namespace

const std::string& RUDClient::applicationUserAgent() {
    // A function-local static builds this once, on the first call; later bundle or locale changes
    // never show.
    static const std::string agent = [] {
        auto bundle = core::Bundle::mainBundle();
        std::string name = bundle ? bundle->objectForInfoDictionaryKey("CFBundleDisplayName").stringOr("") : "";
        std::string version = bundle ? bundle->objectForInfoDictionaryKey("CFBundleVersion").description() : "";
        // Zero-initialized so the system fields read as empty strings if uname fails.
        struct utsname system {};
        uname(&system);
        return headerSafe(name + " " + version + " (" + deviceModel() + "; " + system.sysname + " " + system.release +
                          "; " + localeIdentifier() + ")");
    }();
    return agent;
}
