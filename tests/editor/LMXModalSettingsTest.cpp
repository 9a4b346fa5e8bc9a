/*
 * Checks how ModalSettings keeps its keyed entries: set stores a text under an integer key and
 * replaces what was there, even a value of another type. Texts are read as UTF-8, an empty text
 * still counts as an entry, and equality takes the entries into account. Each test builds its own
 * settings, so no state passes from one to the next.
 */
#include "gui/toolkit/LMXModalViewer.h"

#include <gtest/gtest.h>

#include <string>

namespace juce
{
namespace
{
using ModalSettings = LMXModalViewer::ModalSettings;

TEST (ModalSettings, SettingAKeyAgainReplacesItsText)
{
    ModalSettings settings;
    settings.dismissable = true;
    settings.keyedValues[0] = 1;
    settings.set (3, std::string ("First"));
    settings.set (3, std::string ("Second"));

    ASSERT_EQ (settings.keyedValues.size(), 2u);
    EXPECT_EQ (settings.keyedValues.at (3).toString(), "Second");
    // The flag and the other entries are not touched.
    EXPECT_TRUE (settings.dismissable);
    EXPECT_TRUE (settings.keyedValues.at (0).isInt());
    EXPECT_EQ (static_cast<int> (settings.keyedValues.at (0)), 1);
}

TEST (ModalSettings, AnEmptyTextIsAnEmptyStringNotAMissingValue)
{
    ModalSettings withEntry, without;
    withEntry.set (2, std::string());

    ASSERT_EQ (withEntry.keyedValues.count (2), 1u);
    EXPECT_TRUE (withEntry.keyedValues.at (2).isString());
    EXPECT_FALSE (withEntry.keyedValues.at (2).isVoid());
    // The two differ only in that one has an empty text under key 2 and the other has no such key,
    // so equality has to tell the two apart, from either side.
    EXPECT_FALSE (withEntry == without);
    EXPECT_FALSE (without == withEntry);
}

TEST (ModalSettings, AnIntegerIsReplacedByTheString)
{
    ModalSettings settings;
    settings.keyedValues[0] = 4;
    settings.set (0, std::string ("4"));
    EXPECT_TRUE (settings.keyedValues.at (0).isString());
    EXPECT_FALSE (settings.keyedValues.at (0).isInt());
    EXPECT_EQ (settings.keyedValues.at (0).toString(), "4");
}

TEST (ModalSettings, TextIsReadAsUtf8WhateverFormItComesIn)
{
    // The literal is split after \x9f because the following e is a hex digit and would be read as
    // part of the escape. Decoded, it has 15 characters: 5 in the first word, 2 in the second, 6
    // in the quoted third and 2 spaces.
    const std::string name = "Gr\xc3\xbc\xc3\x9f" "e \xe6\x97\xa5\xe6\x9c\xac \xe2\x80\x9cLead\xe2\x80\x9d";
    const auto expected = String::fromUTF8 (name.c_str());
    ASSERT_EQ (expected.length(), 15);

    ModalSettings fromStd, fromChars, fromJuce;
    fromStd.set (3, name);
    fromChars.set (3, name.c_str());
    fromJuce.set (3, expected);
    EXPECT_EQ (fromStd.keyedValues.at (3).toString(), expected);
    EXPECT_EQ (fromChars.keyedValues.at (3).toString(), expected);
    EXPECT_TRUE (fromStd == fromJuce);
    EXPECT_EQ (fromStd.keyedValues.at (3).toString().toStdString(), name);

    // A literal picks the UTF-8 form, not an ambiguous conversion.
    fromChars.set (1, "Lead");
    EXPECT_EQ (fromChars.keyedValues.at (1).toString(), "Lead");
}

TEST (ModalSettings, CopiesHaveTheirOwnMap)
{
    ModalSettings original;
    original.set (3, std::string ("A"));
    auto copy = original;
    copy.set (3, std::string ("B"));
    EXPECT_EQ (original.keyedValues.at (3).toString(), "A");
    EXPECT_FALSE (copy == original);
}
} // namespace
} // namespace juce
