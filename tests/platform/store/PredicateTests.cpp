// Predicates and sort descriptors: parsing, and the same answers in memory
// and in SQL over one data set.

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "platform/store/PredicateEvaluator.h"
#include "platform/store/StoreError.h"
#include "tests/platform/store/PredicateDataSet.h"
#include "tests/platform/store/StoreTestSupport.h"

using store::Predicate;

namespace {

// The data set shared with the predicate fuzz target (PredicateDataSet.h).
class PredicateData : public StoreTest {
protected:
    // The rows are saved, and context is then replaced by a fresh root context. The kept objects
    // are looked up again by objectID so that they belong to the context the tests use, and
    // fetches there have nothing pending and must answer from the stored rows.
    void SetUp() override {
        StoreTest::SetUp();
        open();
        predicatedata::Objects data = predicatedata::insert(*context);
        radioOne = data.radioOne;
        radioTwo = data.radioTwo;
        ann = data.ann;
        bob = data.bob;
        tracks = data.tracks;
        save();
        // A fresh context with nothing pending, so fetches go to SQL.
        context = newRootContext();
        radioOne = context->objectWithID(radioOne->objectID());
        radioTwo = context->objectWithID(radioTwo->objectID());
        ann = context->objectWithID(ann->objectID());
        for (auto& t : tracks) t = context->objectWithID(t->objectID());
    }

    // Identifiers go into a set, so the order of fetch results and the order of evaluation do not
    // matter to the comparisons.
    std::set<std::int64_t> identifiers(const std::vector<core::Ref<store::ManagedObject>>& objects) {
        std::set<std::int64_t> ids;
        for (const auto& o : objects) ids.insert(o->valueForKey("identifier").integerValue());
        return ids;
    }

    core::Ref<store::ManagedObject> radioOne, radioTwo, ann, bob;
    std::vector<core::Ref<store::ManagedObject>> tracks;
};

// name labels the test, entity is the entity fetched, and format is given to Predicate::withFormat
// along with the arguments. expected holds the identifiers that every evaluation path must return.
struct Case {
    const char* name;
    const char* entity;
    const char* format;
    // Arguments; "@radioOne", "@radioTwo", "@radios", "@ann", "@track1", "@track3" and "@tracks13" stand for
    // objects of the data set.
    std::vector<core::Value> arguments;
    std::set<std::int64_t> expected;
};

class PredicateAgreement : public PredicateData, public ::testing::WithParamInterface<Case> {
protected:
    // Placeholder strings are swapped for objects of the current context; "@track3" is tracks[2]
    // because tracks is indexed from identifier 1. Every other value passes through unchanged, so
    // an ordinary text such as "abc" stays a text.
    core::Array resolve(const std::vector<core::Value>& arguments) {
        core::Array out;
        for (const core::Value& a : arguments) {
            if (a.isString() && a.string() == "@radioOne")
                out.push_back(core::Value(radioOne));
            else if (a.isString() && a.string() == "@radioTwo")
                out.push_back(core::Value(radioTwo));
            else if (a.isString() && a.string() == "@ann")
                out.push_back(core::Value(ann));
            else if (a.isString() && a.string() == "@track3")
                out.push_back(core::Value(tracks[2]));
            else if (a.isString() && a.string() == "@track1")
                out.push_back(core::Value(tracks[0]));
            else if (a.isString() && a.string() == "@radios")
                out.push_back(core::Value(core::Array{core::Value(radioOne), core::Value(radioTwo)}));
            else if (a.isString() && a.string() == "@tracks13")
                out.push_back(core::Value(core::Array{core::Value(tracks[0]), core::Value(tracks[2])}));
            else
                out.push_back(a);
        }
        return out;
    }
    void expectAgreement(const Case& c, const store::PredicateRef& predicate);

    // The arguments with every list made long (values that match nothing
    // added), so that IN looks members up in a table rather than in turn.
    static core::Array lengthened(core::Array arguments) {
        for (core::Value& a : arguments) {
            if (!a.isArray() && !a.isSet()) continue;
            core::Array members = a.isArray() ? a.array() : a.set().values();
            for (int i = 0; i < 20; ++i)
                members.push_back(i % 2 ? core::Value(100000 + i) : core::Value("no such " + std::to_string(i)));
            if (a.isArray()) {
                a = core::Value(std::move(members));
            } else {
                core::Set set;
                for (core::Value& m : members) set.insert(std::move(m));
                a = core::Value(std::move(set));
            }
        }
        return arguments;
    }
};

// The same cases run again, with their list arguments lengthened; the suite is instantiated only
// with cases that have a list argument.
class PredicateAgreementWithLongLists : public PredicateAgreement {};

TEST_P(PredicateAgreement, SQLAndMemoryGiveTheExpectedObjects) {
    const Case& c = GetParam();
    core::ErrorPtr error;
    auto predicate = Predicate::withFormat(c.format, resolve(c.arguments), &error);
    ASSERT_TRUE(predicate) << error->localizedDescription();
    expectAgreement(c, predicate);
}

TEST_P(PredicateAgreementWithLongLists, SQLAndMemoryGiveTheExpectedObjects) {
    const Case& c = GetParam();
    core::ErrorPtr error;
    // resolve runs before lengthened, so "@radios" and "@tracks13" are already arrays when they
    // are lengthened.
    auto predicate = Predicate::withFormat(c.format, lengthened(resolve(c.arguments)), &error);
    ASSERT_TRUE(predicate) << error->localizedDescription();
    expectAgreement(c, predicate);
}

// Five answers must match c.expected: the SQL fetch, plain evaluation of the resolved predicate
// and of the unresolved one, a PredicateEvaluator over each of those, and the count from
// countForFetchRequest.
void PredicateAgreement::expectAgreement(const Case& c, const store::PredicateRef& predicate) {
    core::ErrorPtr error;

    store::FetchRequest request(c.entity);
    request.setPredicate(predicate);
    auto fetched = context->executeFetchRequest(request, &error);
    ASSERT_TRUE(fetched) << error->localizedDescription();
    // The message shows predicateFormat, which is how the parser read the text.
    EXPECT_EQ(identifiers(*fetched), c.expected) << "in SQL: " << predicate->predicateFormat();

    // In memory: every object of the entity, filtered by the same predicate
    // (as the fetch does it for unsaved objects: resolved against the entity).
    auto resolved = predicate->resolvedForEntity(*context->model()->entityNamed(c.entity), &error);
    ASSERT_TRUE(resolved);
    std::vector<core::Ref<store::ManagedObject>> matching;
    for (const auto& o : fetch(c.entity))
        if (resolved->evaluateWithObject(core::Value(o))) matching.push_back(o);
    EXPECT_EQ(identifiers(matching), c.expected) << "in memory: " << predicate->predicateFormat();
    // Not resolved first, as an array controller filters fetched objects.
    std::vector<core::Ref<store::ManagedObject>> direct;
    for (const auto& o : fetch(c.entity))
        if (predicate->evaluateWithObject(core::Value(o))) direct.push_back(o);
    EXPECT_EQ(identifiers(direct), c.expected) << "in memory, unresolved: " << predicate->predicateFormat();
    // In one batch, as a fetch evaluates its unsaved objects.
    store::PredicateEvaluator evaluator(resolved.get());
    std::vector<core::Ref<store::ManagedObject>> batch;
    for (const auto& o : fetch(c.entity))
        if (evaluator.evaluateWithObject(core::Value(o))) batch.push_back(o);
    EXPECT_EQ(identifiers(batch), c.expected) << "in a batch: " << predicate->predicateFormat();
    // In one batch, not resolved first, as an array controller filters its
    // content: the evaluator reads an attribute key by its description.
    store::PredicateEvaluator unresolved(predicate.get());
    std::vector<core::Ref<store::ManagedObject>> filtered;
    for (const auto& o : fetch(c.entity))
        if (unresolved.evaluateWithObject(core::Value(o))) filtered.push_back(o);
    EXPECT_EQ(identifiers(filtered), c.expected) << "in a batch, unresolved: " << predicate->predicateFormat();

    // Because expected is a set, a count that differs from its size shows rows that were counted
    // twice or missed, which the set comparisons above cannot show.
    auto count = context->countForFetchRequest(request, &error);
    ASSERT_TRUE(count);
    EXPECT_EQ(*count, c.expected.size());
}

// 3000 lies between the data set's dates 2000 and 4000, so "dateCreated > date3000" picks tracks
// 4, 5 and 7, and negating it leaves only the earlier-dated tracks and track 3, which has no date.
const core::Date date3000{3000};

// Expected sets are worked from the rows in PredicateDataSet.cpp. An ordering against nil is
// false, yet its NOT is true: title < 'C' picks 1, 2, 6 and 8, and its negation picks 3, 4, 5 and
// 7, including track 4, whose title is nil. Comparisons across kinds are false, and their NOT is
// true. Two nil key paths are equal, so title == rating picks only track 4, where both are nil. A
// number against a text compares as a text: title == 3 picks track 6, whose title is "3".
const Case kCases[] = {
    Case{"Equal", "Track", "identifier == 3", {}, {3}}, Case{"SingleEqualSign", "Track", "identifier = %@", {3}, {3}},
    Case{"TextArgumentForANumber", "Track", "identifier == %@", {"3"}, {3}},
    Case{"TextThatIsNoNumber", "Track", "identifier == %@", {"abc"}, {}},
    Case{"NotEqual", "Track", "identifier != 3", {}, {1, 2, 4, 5, 6, 7, 8}},
    Case{"Less", "Track", "identifier < 3", {}, {1, 2}}, Case{"LessOrEqual", "Track", "identifier <= 3", {}, {1, 2, 3}},
    Case{"Greater", "Track", "identifier > 6", {}, {7, 8}},
    Case{"GreaterOrEqual", "Track", "identifier => 7", {}, {7, 8}},
    Case{"ConstantOnTheLeft", "Track", "3 < identifier", {}, {4, 5, 6, 7, 8}},
    Case{"InArgument", "Track", "identifier IN %@", {core::Array{1, 3, 5, 99}}, {1, 3, 5}},
    Case{"InSetArgument", "Track", "identifier IN %@", {core::Set{2, 4}}, {2, 4}},
    Case{"InLiteralList", "Track", "identifier IN {1, 2}", {}, {1, 2}},
    Case{"InEmptyList", "Track", "identifier IN %@", {core::Array{}}, {}},
    Case{"NotIn", "Track", "NOT identifier IN {1, 2}", {}, {3, 4, 5, 6, 7, 8}},
    Case{"IsNil", "Track", "title == nil", {}, {4}},
    Case{"IsNotNil", "Track", "artist != NULL", {}, {1, 2, 4, 5, 7, 8}},
    Case{"StringEqualIsCaseSensitive", "Track", "title == 'Alpha'", {}, {1}},
    Case{"DoubleQuotedString", "Track", "title == \"alpha\"", {}, {5}},
    Case{"EmptyStringIsNotNil", "Track", "title == ''", {}, {8}},
    Case{"StringOrderSkipsNil", "Track", "title < 'C'", {}, {1, 2, 6, 8}},
    Case{"NegatedOrderKeepsNil", "Track", "NOT (title < 'C')", {}, {3, 4, 5, 7}},
    Case{"NonASCIIOrdersAfterASCII", "Track", "title > 'z'", {}, {7}},
    Case{"NumberForAText", "Track", "title == 3", {}, {6}},
    Case{"OrderingAgainstAnotherKind", "Track", "identifier > 'x'", {}, {}},
    Case{"NegatedOrderingAgainstAnotherKind", "Track", "NOT identifier > 'x'", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    Case{"Double", "Track", "rating > 2.5", {}, {3, 5, 7}},
    Case{"DoubleWithIntegerArgument", "Track", "rating >= %d", {3}, {3, 5, 7}},
    Case{"RealArgument", "Track", "rating < %f", {1.0}, {6}},
    Case{"Decimal", "Track", "price == %@", {core::Decimal(25, -1)}, {1, 6}},
    Case{"Integer16", "Track", "small < 0", {}, {1, 8}},
    Case{"DateAfter", "Track", "dateCreated > %@", {date3000}, {4, 5, 7}},
    Case{"NegatedDateKeepsNil", "Track", "NOT dateCreated > %@", {date3000}, {1, 2, 3, 6, 8}},
    Case{"DateEqual", "Track", "dateCreated == %@", {core::Date{2000}}, {2, 8}},
    Case{"NumberIsNoDate", "Track", "dateCreated > 0", {}, {}},
    Case{"OrOfAnd", "Track", "(identifier > 1 AND identifier < 4) OR title == nil", {}, {2, 3, 4}},
    Case{"AndBindsTighterThanOr", "Track", "identifier == 1 OR identifier == 2 AND title == nil", {}, {1}},
    Case{"SymbolicOperators", "Track", "!(identifier == 1) && (identifier < 4 || identifier == 8)", {}, {2, 3, 8}},
    Case{"LowerCaseKeywords", "Track", "identifier in {1, 2} and not title == nil", {}, {1, 2}},
    Case{"KeyPathAgainstKeyPath", "Track", "artist == title", {}, {1, 5, 8}},
    Case{"KeyPathArgument", "Track", "%K == %@", {"title", "Bravo"}, {2}},
    Case{"KeyPathsOfDifferentKindsBothNil", "Track", "title == rating", {}, {4}},
    Case{"KeyPathsOfDifferentKindsNotBothNil", "Track", "title != rating", {}, {1, 2, 3, 5, 6, 7, 8}},
    Case{"TextAndDateKeyPathsBothNil", "Track", "artist == dateCreated", {}, {3}},
    Case{"KeyPathOrderedBeforeKeyPath", "Track", "artist < title", {}, {7}},
    Case{"NumberKeyPathsOrdered", "Track", "rating < small", {}, {3}},
    Case{"KeyPathsOfDifferentKindsNeverOrdered", "Track", "title < rating OR rating >= dateCreated", {}, {}},
    Case{"SelfAgainstARelationshipToAnotherTable", "Track", "SELF == radio", {}, {}},
    Case{"SelfIsNotARelationshipToAnotherTable", "Track", "radio != SELF", {}, {1, 2, 3, 4, 5, 6, 7, 8}},
    Case{"RelationshipsToDifferentTables", "Article", "dossier.user == dossier", {}, {5}},
    Case{"NumberOrderedAgainstATextKeyPath", "Track", "2 <= radio.title", {}, {1, 2, 3, 4, 7, 8}},
    Case{"NumberOrderedAgainstAText", "Track", "2 <= title", {}, {1, 2, 3, 5, 6, 7}},
    // Found by fuzzing: nested parts are written after the comparisons beside them.
    Case{"NestedPartBeforeAComparison", "Track", " (price >2 ||!price= 5) AND rating >= 5", {}, {5}},
    Case{"RelationshipIsObject", "Track", "radio == %@", {"@radioOne"}, {1, 2, 7}},
    Case{"RelationshipIsNil", "Track", "radio == nil", {}, {5, 6}},
    Case{"RelationshipIsNotObject", "Track", "radio != %@", {"@radioOne"}, {3, 4, 5, 6, 8}},
    Case{"RelationshipAgainstANumber", "Track", "radio == 1", {}, {}},
    Case{"KeyPathThroughToOne", "Track", "radio.title == 'Two'", {}, {3, 4, 8}},
    Case{"BooleanThroughToOne", "Track", "radio.enabled == YES", {}, {1, 2, 7}},
    Case{"NegationOverAMissingRelation", "Track", "NOT radio.title == 'One'", {}, {3, 4, 5, 6, 8}},
    Case{"Self", "Track", "SELF == %@", {"@track3"}, {3}},
    Case{"NotSelf", "Track", "SELF != %@ AND identifier < 4", {"@track3"}, {1, 2}},
    Case{"SelfIn", "Track", "SELF IN %@", {"@tracks13"}, {1, 3}},
    Case{"SelfKeyPath", "Track", "SELF.identifier == 2", {}, {2}},
    Case{"SelfAgainstAnObjectOfAnotherTable", "Track", "SELF == %@ OR SELF IN %@", {"@radioOne", "@radios"}, {}},
    Case{"RelationshipAgainstAnObjectOfAnotherTable", "Track", "radio == %@", {"@track1"}, {}},
    Case{"TruePredicate", "Radio", "TRUEPREDICATE", {}, {1, 2}},
    Case{"FalsePredicate", "Radio", "FALSEPREDICATE", {}, {}}, Case{"BooleanYes", "Radio", "enabled == YES", {}, {1}},
    Case{"BooleanNo", "Radio", "enabled == NO", {}, {2}},
    Case{"UnreadOfAUser", "Article", "read == NO AND dossier.user == %@", {"@ann"}, {1}},
    Case{"TwoHops", "Article", "dossier.user.login == 'bob'", {}, {3}},
    Case{"FollowedDossiers", "Article", "dossier.user != nil", {}, {1, 2, 3}}};

// Only cases with an array or set argument, or with a placeholder that resolve turns into a list,
// are picked, since lengthened changes nothing else and the other cases would only repeat
// PredicateAgreement.
std::vector<Case> casesWithListArguments() {
    std::vector<Case> cases;
    for (const Case& c : kCases)
        if (std::any_of(c.arguments.begin(), c.arguments.end(), [](const core::Value& a) {
                return a.isArray() || a.isSet() || (a.isString() && a.string() == "@radios") ||
                       (a.isString() && a.string() == "@tracks13");
            }))
            cases.push_back(c);
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Table, PredicateAgreement, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Table, PredicateAgreementWithLongLists, ::testing::ValuesIn(casesWithListArguments()),
                         [](const auto& p) { return std::string(p.param.name); });

// The sort descriptors are applied in the order given, the first taking precedence, and expected
// lists identifiers in their exact order.
struct SortCase {
    const char* name;
    std::vector<store::SortDescriptor> sorts;
    std::vector<std::int64_t> expected;
};

class SortAgreement : public PredicateData, public ::testing::WithParamInterface<SortCase> {};

TEST_P(SortAgreement, SQLAndMemoryOrderAlike) {
    const SortCase& c = GetParam();
    auto ordered = [](const std::vector<core::Ref<store::ManagedObject>>& objects) {
        std::vector<std::int64_t> ids;
        for (const auto& o : objects) ids.push_back(o->valueForKey("identifier").integerValue());
        return ids;
    };
    // The SQL order and the order given by sortValues must both equal expected. The in-memory
    // values start from a fixed objectID order before sortValues runs.
    EXPECT_EQ(ordered(fetch("Track", "", {}, c.sorts)), c.expected) << "in SQL";
    std::vector<core::Value> values;
    for (const auto& t : tracks) values.push_back(core::Value(t));
    std::reverse(values.begin(), values.end());
    std::sort(values.begin(), values.end(), [](const core::Value& a, const core::Value& b) {
        return a.objectAs<store::ManagedObject>()->objectID() < b.objectAs<store::ManagedObject>()->objectID();
    });
    store::SortDescriptor::sortValues(values, c.sorts);
    std::vector<core::Ref<store::ManagedObject>> inMemory;
    for (const auto& v : values) inMemory.push_back(v.objectAs<store::ManagedObject>());
    EXPECT_EQ(ordered(inMemory), c.expected) << "in memory";
}

// TextAscendingNilFirst puts nil (4) first, then "" (8), "3" (6), and upper-case titles before
// "alpha", with "Étoile" last. TwoKeys breaks the tie on 3.0 as 7 then 3 and on 2.5 as 8 then 2,
// by descending identifier, and puts nil (4) last. ThroughToOne puts tracks without a radio (5 and
// 6) first.
INSTANTIATE_TEST_SUITE_P(
    Table, SortAgreement,
    ::testing::Values(SortCase{"TextAscendingNilFirst", {{"title"}}, {4, 8, 6, 1, 2, 3, 5, 7}},
                      SortCase{"TextDescendingNilLast", {{"title", false}}, {7, 5, 3, 2, 1, 6, 8, 4}},
                      SortCase{"TwoKeys", {{"rating", false}, {"identifier", false}}, {5, 7, 3, 8, 2, 1, 6, 4}},
                      SortCase{"Date", {{"dateCreated"}}, {3, 6, 1, 2, 8, 4, 5, 7}},
                      SortCase{"ThroughToOne", {{"radio.title"}, {"identifier"}}, {5, 6, 1, 2, 7, 3, 4, 8}}),
    [](const auto& p) { return std::string(p.param.name); });

struct BadFormat {
    const char* name;
    const char* format;
    std::vector<core::Value> arguments;
};

class PredicateParseError : public ::testing::TestWithParam<BadFormat> {};

// A bad format must give no predicate and an error in store::ErrorDomain with
// InvalidPredicateError, and must not stop the process.
TEST_P(PredicateParseError, IsAnErrorNotAPredicate) {
    core::ErrorPtr error;
    EXPECT_FALSE(Predicate::withFormat(GetParam().format, core::Array(GetParam().arguments), &error));
    ASSERT_TRUE(error);
    EXPECT_TRUE(error->is(store::ErrorDomain, store::InvalidPredicateError)) << error->description();
}

// Among the refusals: "===" is refused although "=>" is accepted above; %K needs a text that forms
// a key path with no empty name; %d refuses a text; BEGINSWITH is not supported; IN needs a list.
INSTANTIATE_TEST_SUITE_P(
    Formats, PredicateParseError,
    ::testing::Values(
        BadFormat{"Empty", "", {}}, BadFormat{"MissingRightSide", "title ==", {}},
        BadFormat{"MissingLeftSide", "== 3", {}}, BadFormat{"TripleEquals", "title === 3", {}},
        BadFormat{"UnterminatedString", "title == 'abc", {}}, BadFormat{"UnclosedParenthesis", "(title == 3", {}},
        BadFormat{"StrayParenthesis", "title == 3)", {}}, BadFormat{"UnsupportedOperator", "title BEGINSWITH 'a'", {}},
        BadFormat{"TooFewArguments", "title == %@", {}}, BadFormat{"KeyArgumentThatIsNoText", "%K == 3", {3}},
        BadFormat{"KeyArgumentThatIsNoKeyPath", "%K == 3", {"a b"}},
        BadFormat{"KeyArgumentWithAnEmptyName", "%K == 3", {"a..b"}}, BadFormat{"EscapeOfNothing", "# == 3", {}},
        BadFormat{"NumberArgumentThatIsText", "identifier == %d", {"3"}},
        BadFormat{"InWithoutAList", "identifier IN 3", {}}, BadFormat{"DanglingAnd", "title == 3 AND", {}},
        BadFormat{"KeywordAlone", "AND", {}}, BadFormat{"UnknownCharacter", "title == $x", {}},
        BadFormat{"BadKeyPath", "radio..title == 1", {}}),
    [](const auto& p) { return std::string(p.param.name); });

// Nesting is parsed by recursion: past a fixed depth the text is refused
// with the parse error, whatever the kind of nesting, instead of running the
// stack out.
TEST(Predicate, DeepNestingIsAParseError) {
    auto repeat = [](const std::string& s, std::size_t n) {
        std::string out;
        out.reserve(s.size() * n);
        for (std::size_t i = 0; i < n; ++i) out += s;
        return out;
    };
    // 200000 levels is far past any accepted depth. Each format nests in one way: parentheses,
    // unclosed parentheses, the word NOT, the symbol !, nested lists, or NOT with parentheses.
    const std::size_t deep = 200000;
    const std::string formats[] = {
        repeat("(", deep) + "title == 1" + repeat(")", deep),
        repeat("(", deep),
        repeat("NOT ", deep) + "title == 1",
        repeat("!", deep) + "title == 1",
        "title IN " + repeat("{", deep) + repeat("}", deep),
        repeat("NOT (", deep) + "title == 1" + repeat(")", deep),
    };
    for (const std::string& format : formats) {
        // Only the first 20 characters are traced, since the texts are huge.
        SCOPED_TRACE(format.substr(0, 20));
        core::ErrorPtr error;
        EXPECT_FALSE(Predicate::withFormat(format, {}, &error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->is(store::ErrorDomain, store::InvalidPredicateError)) << error->description().substr(0, 200);
    }
    // A hundred levels are still fine.
    for (const std::string& format :
         {repeat("(", 100) + "title == 1" + repeat(")", 100), repeat("NOT ", 100) + "title == 1",
          "title IN " + repeat("{", 100) + repeat("}", 100)}) {
        core::ErrorPtr error;
        EXPECT_TRUE(Predicate::withFormat(format, {}, &error)) << error->description().substr(0, 200);
    }
}

// What predicateFormat writes parses back to an equal predicate: texts with
// quotes, backslashes and line breaks, keys named like keywords, numbers of
// every size, lists.
TEST(Predicate, FormatParsesBackToTheSamePredicate) {
    // Each format is parsed, written back with predicateFormat and parsed again. The second
    // predicate must be isEqual to the first and must write the identical text, so the written
    // form is stable after one round.
    struct RoundTrip {
        const char* format;
        core::Array arguments;
    } cases[] = {
        {"title == 'say \\'hi\\''", {}},
        {"title == %@", {"a \"quoted\" \\ text\nover 'lines'\t"}},
        {"title IN {\"a\\\"b\", 'c\\\\', {1, nil, YES}}", {}},
        {"%K == 1 AND %K == 2 AND %K != nil", {"and", "self.x", "#x"}},
        {"%K < 3 OR %K == NO", {"1a", "a.nil.SELF"}},
        {"SELF.SELF.x == 1 AND SELF == %@", {core::Value()}},
        {"a == 1e300 AND b == 0.1 AND c == -3 AND d == 1e999 AND e == -1e999 AND f == 99999999999999999999", {}},
        {"NOT (a == 1 OR (b == 2 AND c >= 3)) AND d <= 2.5 AND d IN %@", {core::Set{1, "x"}}},
        {"TRUEPREDICATE OR FALSEPREDICATE", {}},
        // Found by fuzzing: 87 NOTs written as "NOT (" each nested twice as deep as the text.
        {"!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!dateCrpri > r0 || "
         "Articler > 0 || pateed > r0 ||reri> r0 ||r > 0",
         {}},
        {"NOT NOT (a == 1 OR NOT b == 2) AND NOT TRUEPREDICATE", {}},
        {"a == 1 AND b == 2 OR (c == 3 OR d == 4) AND (e == 5 AND f == 6)", {}},
    };
    for (const RoundTrip& c : cases) {
        SCOPED_TRACE(c.format);
        core::ErrorPtr error;
        auto predicate = Predicate::withFormat(c.format, c.arguments, &error);
        ASSERT_TRUE(predicate) << error->localizedDescription();
        std::string written = predicate->predicateFormat();
        auto again = Predicate::withFormat(written, {}, &error);
        ASSERT_TRUE(again) << written << ": " << error->localizedDescription();
        EXPECT_TRUE(again->isEqual(*predicate)) << written << " came back as " << again->predicateFormat();
        EXPECT_EQ(again->predicateFormat(), written);
    }
    // A text holding a single quote and double quotes is written between double quotes, with the
    // inner double quotes escaped by a backslash and the single quote left as it is.
    EXPECT_EQ(Predicate::withFormat("title == %@", {"it's \"x\""})->predicateFormat(), "title == \"it's \\\"x\\\"\"");
    // isEqual tells apart a different constant and a different operator.
    EXPECT_FALSE(Predicate::withFormat("a == 1")->isEqual(*Predicate::withFormat("a == 2")));
    EXPECT_FALSE(Predicate::withFormat("a == 1")->isEqual(*Predicate::withFormat("a != 1")));
}

TEST(Predicate, EvaluatesOnPlainValuesThroughKeyValueCoding) {
    // A plain Dictionary is read by key path: address.city goes through the nested dictionary, and
    // a key that is absent reads as nil, so "missing == nil" holds.
    core::Dictionary row{{"name", "Ann"}, {"age", 31}, {"address", core::Dictionary{{"city", "Lyon"}}}};
    auto p = Predicate::withFormat("age >= 30 AND address.city == %@ AND missing == nil", {"Lyon"});
    EXPECT_TRUE(p->evaluateWithObject(core::Value(row)));
    EXPECT_FALSE(Predicate::withFormat("age < 30")->evaluateWithObject(core::Value(row)));
    EXPECT_FALSE(Predicate::withFormat("name > 3")->evaluateWithObject(core::Value(row)));  // text against number
    // The argument "Lyon" is written back as a double-quoted literal.
    EXPECT_EQ(p->predicateFormat(), "age >= 30 AND address.city == \"Lyon\" AND missing == nil");
}

// A long IN list evaluated in a batch is looked up in a table: it matches
// exactly what a short list of the same members matches (numbers by value
// across kinds, a text never a number, nil never).
TEST(Predicate, LongInListsMatchPlainValuesAsShortOnesDo) {
    // The long list holds the short list's members plus 40 values from 100.5 to 139.5. Each case
    // must get the same answer from the short list, from a PredicateEvaluator over the long list
    // and from plain evaluation of the long list. 2 matches 2.0 by value, while true, "2", "Text"
    // and nil match nothing, even with a null in the list. Arrays match by their content.
    core::Array shortList{2.0, "text", core::Value::null(), core::Array{1, "a"}};
    core::Array longList = shortList;
    for (int i = 100; i < 140; ++i) longList.push_back(core::Value(i + 0.5));
    auto inShort = Predicate::withFormat("n IN %@", {core::Value(shortList)});
    auto predicate = Predicate::withFormat("n IN %@", {core::Value(longList)});
    store::PredicateEvaluator inLong(predicate.get());
    struct {
        core::Value value;
        bool in;
    } cases[] = {{2, true},
                 {2.0, true},
                 {true, false},
                 {2.5, false},
                 {"2", false},
                 {"text", true},
                 {"Text", false},
                 {core::Value(), false},
                 {core::Array{1, "a"}, true},
                 {core::Array{1}, false}};
    for (const auto& c : cases) {
        core::Value row(core::Dictionary{{"n", c.value}});
        EXPECT_EQ(inShort->evaluateWithObject(row), c.in) << c.value.description();
        EXPECT_EQ(inLong.evaluateWithObject(row), c.in) << c.value.description();
        EXPECT_EQ(predicate->evaluateWithObject(row), c.in) << c.value.description();
    }
    // 120.5 is one of the added members (i = 120), so the added part of the long list is searched
    // as well.
    EXPECT_TRUE(inLong.evaluateWithObject(core::Value(core::Dictionary{{"n", 120.5}})));
}

// A fetch with unsaved objects evaluates them in a batch: a long list of
// new objects (temporary IDs) names them, in this context and in a child;
// once saved, the stored rows answer alike.
TEST_F(PredicateData, ALongListOfNewObjectsNamesThemBeforeAndAfterTheSave) {
    // Twenty new tracks, 500 to 519, go into the list; a 21st track, 900, is left out of it.
    core::Array list;
    std::set<std::int64_t> listed;
    for (int i = 0; i < 20; ++i) {
        auto track = context->insertNewObject("Track");
        track->setValueForKey(core::Value(500 + i), "identifier");
        list.push_back(core::Value(track));
        listed.insert(500 + i);
    }
    context->insertNewObject("Track")->setValueForKey(core::Value(900), "identifier");
    auto child = newChildContext();
    // The objects are unsaved and have temporary IDs, so both the context and its child must match
    // them in memory.
    for (const auto& in : {context, child}) {
        EXPECT_EQ(identifiers(fetch("Track", "SELF IN %@", {core::Value(list)}, {}, in)), listed);
        EXPECT_EQ(identifiers(fetch("Track", "NOT SELF IN %@ AND identifier >= 500", {core::Value(list)}, {}, in)),
                  (std::set<std::int64_t>{900}));
    }
    // After the save, another root context reads the rows from SQL, while the list still holds the
    // objects from before the save, and it must give the same answer.
    save();
    auto other = newRootContext();
    EXPECT_EQ(identifiers(fetch("Track", "SELF IN %@", {core::Value(list)}, {}, other)), listed);
    EXPECT_EQ(identifiers(fetch("Track", "NOT SELF IN %@ AND identifier >= 500", {core::Value(list)}, {}, other)),
              (std::set<std::int64_t>{900}));
}

// Each bad key must fail both the fetch and the count. A key path through the to-many trackSet is
// a predicate error rather than an unknown key, and "scratch", the attribute that is not stored,
// counts as an unknown key.
TEST_F(PredicateData, FetchErrorsForKeysTheEntityLacks) {
    struct Bad {
        const char* entity;
        const char* format;
        long code;
    } cases[] = {{"Track", "nope == 1", store::UnknownKeyError},
                 {"Track", "radio.nope == 1", store::UnknownKeyError},
                 {"Track", "title.length == 1", store::UnknownKeyError},
                 {"Radio", "trackSet.title == 'x'", store::InvalidPredicateError},
                 {"Track", "scratch == 1", store::UnknownKeyError},
                 {"Nope", "TRUEPREDICATE", store::UnknownEntityError}};
    for (const Bad& b : cases) {
        SCOPED_TRACE(b.format);
        store::FetchRequest request(b.entity);
        request.setPredicate(Predicate::withFormat(b.format));
        core::ErrorPtr error;
        EXPECT_FALSE(context->executeFetchRequest(request, &error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->is(store::ErrorDomain, b.code)) << error->description();
        // The error is cleared so that the count's check sees only the count's own error.
        error = nullptr;
        EXPECT_FALSE(context->countForFetchRequest(request, &error));
        EXPECT_TRUE(error);
    }
    // Sorting by a to-many relationship fails the fetch too.
    store::FetchRequest bySet("Radio");
    bySet.setSortDescriptors({{"trackSet"}});
    core::ErrorPtr error;
    EXPECT_FALSE(context->executeFetchRequest(bySet, &error));
}

// The fuzzer's finds: predicates that parse but nest too deep for SQL are
// refused by the fetch with the predicate error, in SQL and in memory alike.
TEST_F(PredicateData, PredicatesTooDeepForSQLAreAFetchError) {
    // Both texts parse, but the fetch refuses them: the first with a long run of "!", the second
    // with OR and AND alternating inside twenty-one levels of parentheses.
    const char* tooDeep[] = {
        "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!0=1",
        "identifier == 1 OR (identifier == 2 AND (identifier == 3 OR (identifier == 4 AND (identifier == 5 OR "
        "(identifier "
        "== 6 AND (identifier == 7 OR (identifier == 8 AND (identifier == 9 OR (identifier == 10 AND (identifier == 11 "
        "OR "
        "(identifier == 12 AND (identifier == 13 OR (identifier == 14 AND (identifier == 15 OR (identifier == 16 AND "
        "(identifier == 17 OR (identifier == 18 AND (identifier == 19 OR (identifier == 20 AND (identifier == 21 OR "
        "identifier == 22))))))))))))))))))))",
    };
    for (const char* format : tooDeep) {
        SCOPED_TRACE(format);
        store::FetchRequest request("Track");
        request.setPredicate(Predicate::withFormat(format));
        core::ErrorPtr error;
        EXPECT_FALSE(context->executeFetchRequest(request, &error));
        ASSERT_TRUE(error);
        EXPECT_TRUE(error->is(store::ErrorDomain, store::InvalidPredicateError)) << error->description();
    }
    // Twenty levels still fetch, even with long chains of AND and OR on
    // each level (written in groups, which nest further in SQL).
    std::string format = "identifier == 1";
    // Twenty levels of "NOT (" are an even number, so the predicate still means identifier == 1.
    for (int i = 0; i < 20; ++i) format = "NOT (" + format + ")";
    EXPECT_EQ(fetch("Track", format).size(), 1u);
    format = "identifier IN {1, 2} AND title != nil";
    // Each of the 19 levels puts 70 comparisons on identifiers 100 to 169, which no track has, in
    // front of the inner group: OR of "==" on even levels and AND of "!=" on odd levels. Neither
    // can change the inner result, so the answer stays tracks 1 and 2, both of which have titles.
    for (int level = 0; level < 19; ++level) {
        const char* join = level % 2 ? " AND " : " OR ";
        std::string chain;
        for (int i = 0; i < 70; ++i)
            chain += std::string(level % 2 ? "identifier != " : "identifier == ") + std::to_string(100 + i) + join;
        format = chain + "(" + format + ")";
    }
    EXPECT_EQ(identifiers(fetch("Track", format)), (std::set<std::int64_t>{1, 2}));
}

// A long flat chain of OR (or AND) is one level of nesting, however many
// terms it has: it fetches like a short one.
TEST_F(PredicateData, LongChainsOfOrAndAndFetch) {
    // Each chain has 3001 terms. Identifiers from 1000 up match no track, so "any" picks only
    // track 3 and "all" picks every track but 3.
    std::string any = "identifier == 3", all = "identifier != 3";
    for (int i = 0; i < 3000; ++i) {
        any += " OR identifier == " + std::to_string(1000 + i);
        all += " AND identifier != " + std::to_string(1000 + i);
    }
    EXPECT_EQ(identifiers(fetch("Track", any)), (std::set<std::int64_t>{3}));
    EXPECT_EQ(identifiers(fetch("Track", all)), (std::set<std::int64_t>{1, 2, 4, 5, 6, 7, 8}));
}

TEST_F(PredicateData, LongInListsMatchLikeShortOnes) {
    // Longer than SQLite's limit of parameters, with the data set's values spread inside.
    for (const char* key : {"identifier", "title"}) {
        SCOPED_TRACE(key);
        core::Array values;
        // 40000 members is more than SQLite accepts as parameters in one statement.
        for (int i = 0; i < 40000; ++i) values.push_back(core::Value(1000 + i));  // text "1000"... for the title
        core::Array wanted = std::string(key) == "identifier" ? core::Array{3, 7} : core::Array{"Bravo", "Étoile", "3"};
        core::Array mixed = values;
        // Each wanted value is inserted at index 20000, so they end up in the middle of the list
        // in reverse order.
        for (const auto& w : wanted) mixed.insert(mixed.begin() + 20000, w);
        auto predicate = Predicate::withFormat("%K IN %@", {key, core::Value(mixed)});
        auto small = Predicate::withFormat("%K IN %@", {key, core::Value(wanted)});
        std::set<std::int64_t> expected;
        // The expected set is worked out in memory with the short list rather than written down,
        // and it must not be empty, so a fetch that returns nothing cannot pass.
        for (const auto& o : fetch("Track", "", {})) {
            if (small->resolvedForEntity(o->entity(), nullptr)->evaluateWithObject(core::Value(o)))
                expected.insert(o->valueForKey("identifier").integerValue());
        }
        EXPECT_FALSE(expected.empty());
        store::FetchRequest request("Track");
        request.setPredicate(predicate);
        core::ErrorPtr error;
        auto result = context->executeFetchRequest(request, &error);
        ASSERT_TRUE(result) << error->localizedDescription();
        EXPECT_EQ(identifiers(*result), expected);
    }
}

TEST_F(PredicateData, HotFetchesUseIndexes) {
    const auto* track = context->model()->entityNamed("Track");
    core::ErrorPtr error;
    std::string plan = coordinator->queryPlan(
        *track, Predicate::withFormat("identifier IN %@", {core::Array{1, 2}}).get(), {}, &error);
    EXPECT_NE(plan.find("Track_identifier_index"), std::string::npos) << plan;
    plan = coordinator->queryPlan(*track, Predicate::withFormat("radio == %@", {radioOne}).get(), {}, &error);
    EXPECT_NE(plan.find("Track_radio_index"), std::string::npos) << plan;
}

}  // namespace
