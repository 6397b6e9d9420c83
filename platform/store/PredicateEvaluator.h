#pragma once
// store::PredicateEvaluator: one predicate evaluated on many objects, as a
// fetch does on the unsaved objects of its context. It answers what
// Predicate::evaluateWithObject answers, but each IN over a list of 16
// members or more looks the members up in hash tables made once for the
// whole batch (objects by address and by object ID, other values by hash):
// "NOT SELF IN %@" over 100,000 listed objects costs one lookup per object
// evaluated, not a walk of the list. An evaluator serves one thread at a
// time, for one batch (the objects' IDs must not change under it: no save
// in between).
//
//   store::PredicateEvaluator evaluator(predicate.get());
//   for (const auto& o : objects)
//       if (evaluator.evaluateWithObject(core::Value(o))) ...

#include <memory>

#include "platform/store/Predicate.h"

namespace store {

class PredicateEvaluator {
public:
    // `predicate` (null: none) must outlive the evaluator.
    explicit PredicateEvaluator(const Predicate* predicate);
    ~PredicateEvaluator();
    PredicateEvaluator(const PredicateEvaluator&) = delete;
    PredicateEvaluator& operator=(const PredicateEvaluator&) = delete;

    // True for every object when there is no predicate.
    bool evaluateWithObject(const core::Value& object);

    struct Tables;

private:
    const Predicate* predicate_;
    std::unique_ptr<Tables> tables_;
};

}  // namespace store
