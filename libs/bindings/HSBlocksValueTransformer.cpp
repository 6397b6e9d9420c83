/*
 * Builds a one-way transformer from a callback; the factory refuses an empty callback, and each
 * transform calls it with the value.
 */
#include "libs/bindings/HSBlocksValueTransformer.h"

CORE_DEFINE_CLASS(HSBlocksValueTransformer, core::ValueTransformer)

core::Ref<HSBlocksValueTransformer> HSBlocksValueTransformer::initWithForwardBlock(Block block) {
    if (!block) return nullptr;
    return std::make_shared<HSBlocksValueTransformer>(std::move(block));
}

core::Value HSBlocksValueTransformer::transformedValue(const core::Value& value) const { return fwBlock_(value); }
