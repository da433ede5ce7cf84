/*
 * Checks the exception classes' hints, flags, equality, copying and place in the class tree, and
 * the move assignment of the heap array that also carries hint text. The tests rely on System
 * being caught as a Contract and on Precondition being outside that branch. Flags belong to a
 * level of the tree: Unfinished is used on Contract and System, LowMemory on Environment.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "ExceptionSpace/Exceptions.h"

using namespace ExceptionSpace;

// Each temporary lives until its comparison ends, so the text pointer it hands out is still valid
// there.
TEST(Exceptions, DefaultHintsAreThoseOfTheMostDerivedClass) {
    EXPECT_STREQ(Exception().HintText(), "Exception derived instance thrown");
    EXPECT_STREQ(Contract().HintText(), "Contract derived instance thrown");
    EXPECT_STREQ(Postcondition().HintText(), "Postcondition derived instance thrown");
    EXPECT_STREQ(System().HintText(), "System derived instance thrown");
    EXPECT_STREQ(Parameter().HintText(), "Parameter derived instance thrown");
    EXPECT_STREQ(Precondition().HintText(), "Precondition derived instance thrown");
    EXPECT_STREQ(Environment().HintText(), "Environment derived instance thrown");
    EXPECT_EQ(System().Unfinished(), GeneralSpace::NotSet);
    EXPECT_EQ(Environment().LowMemory(), GeneralSpace::NotSet);
}

TEST(Exceptions, EqualityComparesHintsAndEachLevelsFlag) {
    EXPECT_TRUE(Exception() == Exception());
    Contract unfinished;
    // The accessor returns a reference, so the flag is set by assigning to the call. The hints
    // still match, which leaves the flag as the only difference.
    unfinished.Unfinished() = GeneralSpace::Set;
    EXPECT_TRUE(Contract() != unfinished);
    Environment low;
    low.LowMemory() = GeneralSpace::Set;
    EXPECT_FALSE(Environment() == low);
    // The two hints are recorded separately and differ in the last letter only, so equality has to
    // compare the text, not the pointers.
    Parameter a;
    a.RecordHint("abc");
    Parameter b;
    b.RecordHint("abd");
    EXPECT_TRUE(a != b);
    b.RecordHint("abc");
    EXPECT_TRUE(a == b);
}

TEST(Exceptions, CopiesCarryTheHintAndFlags) {
    Parameter original;
    original.RecordHint("Incompatible bitmap");
    const Parameter copy(original);
    EXPECT_STREQ(copy.HintText(), "Incompatible bitmap");
    Contract flagged;
    flagged.Unfinished() = GeneralSpace::Set;
    flagged.RecordHint("x");
    Contract assigned;
    // Assignment replaces both the default hint and the unset flag; the copy above goes through
    // the copy constructor.
    assigned = flagged;
    EXPECT_TRUE(assigned == flagged);

    // The exception is gone when the lambda returns, so the array must own its characters.
    const GeneralSpace::HeapArray<char> hint = [] {
        Exception e;
        e.RecordHint("abc");
        return e.Hint();
    }();
    // Three letters and the terminator, which is counted as an element.
    ASSERT_EQ(hint.Count(), 4u);
    EXPECT_EQ(hint[3], '\0');
    EXPECT_EQ(std::memcmp(hint.Data(), "abc", 4), 0);
}

TEST(Exceptions, HandlersCatchByTheClassTree) {
    try {
        Throw<System>();
    } catch (const Parameter&) {
        FAIL() << "System is not a Parameter";
    } catch (const Contract& caught) {
        EXPECT_STREQ(caught.HintText(), "System derived instance thrown");
    }
    try {
        Throw<Precondition>("named");
    } catch (const Contract&) {
        FAIL() << "Precondition is not a Contract";
    } catch (const Exception& caught) {
        EXPECT_STREQ(caught.HintText(), "named");
    }
}

TEST(HeapArray, MoveLeavesTheSourceEmpty) {
    GeneralSpace::HeapArray<unsigned char> source(8);
    source[7] = 9;
    GeneralSpace::HeapArray<unsigned char> target(3);
    // The target already holds three elements, so the move must replace existing contents.
    target = std::move(source);
    EXPECT_EQ(target.Count(), 8u);
    EXPECT_EQ(target[7], 9);
    EXPECT_EQ(source.Count(), 0u); // NOLINT(bugprone-use-after-move): the rule under test
    EXPECT_EQ(source.Data(), nullptr);
}
