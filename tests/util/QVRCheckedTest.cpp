/*
 * Pins the behaviour of a value paired with a validity flag: reading it while invalid throws,
 * equality looks at the flag before the value, and the flag lies directly behind the value in
 * memory.
 */
#include "util/QVRChecked.h"

#include <gtest/gtest.h>
#include <string>

TEST (QVRChecked, EmptyValueThrowsTheFixedMessageOnRead)
{
    QVRChecked<float> empty;
    EXPECT_FALSE (empty.isValid());
    try
    {
        (void) empty.get();
        // FAIL() returns from the test, so the getOr check below runs only after the expected
        // exception was caught.
        FAIL() << "reading an invalid value must throw";
    }
    catch (const std::runtime_error& e)
    {
        EXPECT_STREQ (e.what(), "QVRChecked: value not valid");
    }
    EXPECT_EQ (empty.getOr (2.5f), 2.5f);
}

TEST (QVRChecked, ValidValueReadsBackAndCanBeInvalidated)
{
    QVRChecked<std::string> name { "Default" };
    ASSERT_TRUE (name.isValid());
    EXPECT_EQ (name.get(), "Default");

    name.invalidate();
    EXPECT_THROW ((void) name.get(), std::runtime_error);

    name.set ("Init");
    EXPECT_EQ (name.get(), "Init");
}

TEST (QVRChecked, EqualityIgnoresTheStoredBitsOfEmptyValues)
{
    EXPECT_EQ ((QVRChecked<int> { 3, false }), (QVRChecked<int> { 7, false }));
    // With both flags true the values decide, so 3 and 7 differ; below, equal values with
    // different flags still differ.
    EXPECT_NE ((QVRChecked<int> { 3, true }), (QVRChecked<int> { 7, true }));
    EXPECT_NE ((QVRChecked<int> { 3, true }), (QVRChecked<int> { 3, false }));
}

TEST (QVRChecked, LayoutIsTheValueFollowedByTheFlag)
{
    // Stored tables rely on {value, flag} aggregate order.
    EXPECT_EQ (offsetof (QVRChecked<float>, value), 0u);
    EXPECT_EQ (offsetof (QVRChecked<float>, valid), sizeof (float));
}
