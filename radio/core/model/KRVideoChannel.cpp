/*
 * Resolves a channel's stored website address, taking a path on the environment's radio host, and
 * finds or creates a channel by identifier in a store context, saving a new one at once. The
 * resolved address is also exposed as an NSURL property.
 */
#include "radio/core/model/KRVideoChannel.h"

#include "libs/environments/HSEnvironment.h"
#include "platform/core/diagnostics/Assert.h"

CORE_DEFINE_CLASS(KRVideoChannel, store::ManagedObject, [](core::ClassBuilder<KRVideoChannel>& c) {
    c.property("hasWebsiteURL", &KRVideoChannel::hasWebsiteURL);
    c.property("websiteURL", "NSURL", [](const core::Object& o) {
        auto url = static_cast<const KRVideoChannel&>(o).websiteURL();
        return url ? core::Value(*url) : core::Value();
    });
})

std::optional<core::URL> KRVideoChannel::websiteURL() const {
    if (!hasWebsiteURL()) return std::nullopt;
    std::string text = websiteURLString();
    // A string that parses on its own is used as it is; only one that does not is treated as a
    // path.
    if (auto absolute = core::URL::parse(text)) return absolute;
    // A path ("/channel/live.html") is on the radio's web host of the
    // environment in force, so the page follows the deployment.
    core::Value host = HSEnvironment::sharedEnvironment()->settings()["kestrelradio.hostname"];
    // A missing or non-text host setting, or one that does not parse, gives no base and so no URL.
    std::optional<core::URL> base = host.isString() ? core::URL::parse(host.string()) : std::nullopt;
    if (!base) return std::nullopt;
    return core::URL::parse(text, *base);
}

core::Ref<KRVideoChannel> KRVideoChannel::getOrCreateVideoChannelWithIdentifier(
    const std::string& identifier, const std::string& name, const core::Value& order, long channelType,
    const core::Ref<store::ManagedObjectContext>& context) {
    CORE_ASSERT(!name.empty(), "Invalid video channel name");
    CORE_ASSERT(context != nullptr, "Invalid moc");

    store::FetchRequest request("VideoChannel");
    request.setPredicate(store::Predicate::withFormat("identifier = %@", {core::Value(identifier)}));
    core::ErrorPtr error;
    auto found = context->executeFetchRequest(request, &error);
    // A failed fetch or an empty result falls through to creation; with several matches the last
    // one is returned, and a match that is not a KRVideoChannel also leads to a new object.
    if (found && !found->empty()) {
        if (auto channel = std::dynamic_pointer_cast<KRVideoChannel>(found->back())) return channel;
    }

    auto channel = std::dynamic_pointer_cast<KRVideoChannel>(context->insertNewObject("VideoChannel"));
    CORE_ASSERT(channel != nullptr, "the radio model has no video channels");
    channel->setValueForKey(core::Value(identifier), "identifier");
    channel->setChannelTypeAsEnum(channelType);
    channel->setValueForKey(order, "order");
    channel->setValueForKey(core::Value(name), "title");
    // The channels are the application's own defaults, made again when
    // missing: a failed save loses nothing that cannot be remade.
    core::ErrorPtr saveError;
    context->save(&saveError);
    return channel;
}
