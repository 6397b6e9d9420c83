// Observation notices per second through a three-step key path
// ("next.next.title"): the shape of a binding such as a player screen's label
// bound to "radio.currentTrack.title".
#include <benchmark/benchmark.h>

#include "platform/core/objects/Class.h"
#include "platform/core/objects/Object.h"

namespace {

// Measures how many change notices per second reach an observer registered on the root of a
// three-node chain for a key path through two next links to the leaf's title. Each node setter
// goes through setProperty with its property's name, and the class registers both properties by
// name. The benchmark links the chain, adds the observer, then sets the leaf's title in its loop
// while the observer counts notices.
class BenchNode : public core::Object {
    CORE_OBJECT(BenchNode)
public:
    std::string title() const { return title_; }
    void setTitle(std::string title) { setProperty("title", title_, std::move(title)); }
    core::Ref<BenchNode> next() const { return next_; }
    void setNext(core::Ref<BenchNode> next) { setProperty("next", next_, std::move(next)); }

private:
    std::string title_;
    core::Ref<BenchNode> next_;
};
CORE_DEFINE_CLASS(BenchNode, core::Object, [](core::ClassBuilder<BenchNode>& c) {
    c.property("title", &BenchNode::title, &BenchNode::setTitle);
    c.property("next", &BenchNode::next, &BenchNode::setNext);
})

class CountingObserver : public core::Object {
    CORE_OBJECT(CountingObserver)
public:
    std::int64_t notices = 0;
    void observeValueForKeyPath(std::string_view, core::Object&, const core::Change& change,
                                core::ObservationContext) override {
        ++notices;
        // Keeps the new value in use, so reading it cannot be optimized away.
        benchmark::DoNotOptimize(change.newValue);
    }
};
CORE_DEFINE_CLASS(CountingObserver, core::Object)

void ObservationThroughThreeStepKeyPath(benchmark::State& state) {
    auto root = std::make_shared<BenchNode>(), middle = std::make_shared<BenchNode>(),
         leaf = std::make_shared<BenchNode>();
    // The chain is linked before addObserver, so the path already reaches the leaf.
    root->setNext(middle);
    middle->setNext(leaf);
    auto observer = std::make_shared<CountingObserver>();
    root->addObserver(*observer, "next.next.title", core::ObservingOptionNew | core::ObservingOptionOld);
    const std::string titles[2] = {"Titre A", "Titre B"};
    std::size_t i = 0;
    // i++ & 1 alternates 0, 1, 0, 1, so each set differs from the last title; iteration 3 uses
    // index 1.
    for (auto _ : state) leaf->setTitle(titles[i++ & 1]);
    root->removeObserver(*observer, "next.next.title");
    // kIsRate divides the notice count by the run's elapsed time.
    state.counters["notices_per_second"] =
        benchmark::Counter(static_cast<double>(observer->notices), benchmark::Counter::kIsRate);
}
BENCHMARK(ObservationThroughThreeStepKeyPath);

}  // namespace
