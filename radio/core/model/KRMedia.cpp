#include "radio/core/model/KRMedia.h"

#include <algorithm>
#include <atomic>
#include <cctype>

#include "libs/environments/HSEnvironment.h"
#include "radio/core/model/KRShow.h"

CORE_DEFINE_CLASS(KRMedia, store::ManagedObject, [](core::ClassBuilder<KRMedia>& c) {
    c.property("mediaURL", "NSURL", [](const core::Object& o) {
        auto url = const_cast<KRMedia&>(static_cast<const KRMedia&>(o)).mediaURL();
        return url ? core::Value(*url) : core::Value();
    });
    c.property("media320x213URL", "NSURL", [](const core::Object& o) {
        auto url = const_cast<KRMedia&>(static_cast<const KRMedia&>(o)).media320x213URL();
        return url ? core::Value(*url) : core::Value();
    });
    c.keyPathsAffecting("mediaURL", {"identifier", "fingerprint", "type"});
    c.keyPathsAffecting("media320x213URL", {"identifier", "fingerprint", "type"});
})

namespace {

std::atomic<double> gScreenScale{1.0};

bool isPlainWord(const std::string& text) {
    return !text.empty() && std::all_of(text.begin(), text.end(),
                                        [](unsigned char ch) { return std::isalnum(ch) || ch == '_' || ch == '-'; });
}

}  // namespace

core::Ref<KRShow> KRMedia::show() const { return objectForKey<KRShow>("show"); }

double KRMedia::screenScale() { return gScreenScale.load(); }

void KRMedia::setScreenScale(double scale) { gScreenScale.store(scale); }

std::optional<core::URL> KRMedia::hostURL() {
    if (!hostURL_) {
        core::Value host = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.media.hostname"];
        if (host.isString()) hostURL_ = core::URL::parse(host.string());
    }
    return hostURL_;
}

std::optional<std::string> KRMedia::computeMediaURLString(unsigned width, unsigned ratio) const {
    core::Value identifierValue = identifier();
    core::Value typeValue = type();
    if (identifierValue.isNilOrNull() || typeValue.isNilOrNull()) return std::nullopt;
    std::string typeText = typeValue.description();
    if (!isPlainWord(typeText)) return std::nullopt;
    std::string path =
        typeText + "-" + identifierValue.description() + "-ratio" + std::to_string(ratio) + "_" + std::to_string(width);
    core::Value fingerprintValue = fingerprint();
    if (!fingerprintValue.isNilOrNull()) path += "-f" + fingerprintValue.description();
    return path + "/media.jpg";
}

std::optional<core::URL> KRMedia::imageURL(unsigned width, unsigned ratio) {
    auto path = computeMediaURLString(width, ratio);
    if (!path) return std::nullopt;
    auto host = hostURL();
    if (!host) return std::nullopt;
    return core::URL::parse(*path, *host);
}

std::optional<core::URL> KRMedia::mediaURL() { return imageURL(800, 2); }

std::optional<core::URL> KRMedia::media320x213URL() {
    return imageURL(static_cast<unsigned>(screenScale() * 320.0), 213);
}
