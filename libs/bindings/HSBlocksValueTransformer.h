#pragma once
// HSBlocksValueTransformer: transforms through a callback that the owner
// gives, the way most bindings of the screens turn a model value into what a
// view shows. One way only: a binding through it never writes back.
//
//   auto t = HSBlocksValueTransformer::valueTransformerWithBlock(
//       [](const core::Value& v) { return core::Value(v.isNil() ? "" : v.description()); });

#include <functional>

#include "libs/bindings/ValueTransformer.h"

class HSBlocksValueTransformer : public core::ValueTransformer {
    CORE_OBJECT(HSBlocksValueTransformer)

public:
    using Block = std::function<core::Value(const core::Value&)>;

    // A transformer calling `block`; null when no callback is given.
    static core::Ref<HSBlocksValueTransformer> initWithForwardBlock(Block block);
    static core::Ref<HSBlocksValueTransformer> valueTransformerWithBlock(Block block) {
        return initWithForwardBlock(std::move(block));
    }

    // Public for make_shared; use initWithForwardBlock.
    explicit HSBlocksValueTransformer(Block block) : fwBlock_(std::move(block)) {}

    const Block& fwBlock() const noexcept { return fwBlock_; }

    core::Value transformedValue(const core::Value& value) const override;
    bool allowsReverseTransformation() const override { return false; }

private:
    Block fwBlock_;
};
