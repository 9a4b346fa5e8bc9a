/*
 * Checks the numbering of channel layouts and the rules built on it: numbers and JUCE channel sets
 * must convert both ways, and the channel counts must agree with kIntPairMap26. The table is
 * walked by number, compared with JUCE's named sets, then tried with values outside it, where the
 * two directions fail differently: -1 for an unknown set, a disabled set for an unknown number.
 * The later tests cover the default pair, the bus arrangements accepted and the codes given to
 * speakers. No test sets anything up for another, so they can run in any order.
 */
#include "processor/LMXChannelLayouts.h"

#include <gtest/gtest.h>

#include <vector>

#include "product/QVRProduct.h"

namespace
{
using Set = juce::AudioChannelSet;

TEST (LMXChannelLayouts, EveryNumberMapsToItsSetAndBack)
{
    // Channel counts of the table, by layout number.
    const std::vector<int> counts { 1, 2, 3, 4, 4, 5, 6, 8, 10, 6, 7, 7, 7, 9, 11, 13, 8, 8, 10, 12, 14, 13, 15, 14, 16 };

    // The counts vector has 25 entries, for layouts 0 to 24, and is indexed without a range check,
    // so a larger kNumLayouts needs new entries there first.
    for (int n = 0; n < LMXChannelLayouts::kNumLayouts; ++n)
    {
        const auto set = LMXChannelLayouts::getChannelSetForLayout (n);
        EXPECT_EQ (set.size(), counts[static_cast<std::size_t> (n)]) << "layout " << n;
        EXPECT_EQ (kIntPairMap26.at (n), counts[static_cast<std::size_t> (n)]) << "layout " << n;
        // A count does not identify a layout: 3 and 4 both have four channels, so the way back has
        // to tell sets apart by their speakers.
        EXPECT_EQ (LMXChannelLayouts::getLayoutForChannelSet (set), n);
    }
}

TEST (LMXChannelLayouts, SetsAreTheNamedFormats)
{
    // Where JUCE has the same format under a name, the sets must agree with it exactly.
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (0), Set::mono());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (1), Set::stereo());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (2), Set::createLCR());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (3), Set::createLCRS());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (4), Set::quadraphonic());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (5), Set::create5point0());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (6), Set::create5point1());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (7), Set::create5point1point2());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (8), Set::create5point1point4());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (9), Set::create6point0());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (10), Set::create6point1());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (11), Set::create7point0());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (12), Set::create7point0SDDS());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (16), Set::create7point1());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (17), Set::create7point1SDDS());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (13), Set::create7point0point2());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (14), Set::create7point0point4());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (18), Set::create7point1point2());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (19), Set::create7point1point4());
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (20), Set::create7point1point6());
    // Layouts 15, 21, 22 and 23 are not compared with a named set here; the count and round-trip
    // checks of the first test still cover them.
    EXPECT_EQ (LMXChannelLayouts::getChannelSetForLayout (24), Set::create9point1point6());
}

TEST (LMXChannelLayouts, SetsOutsideTheTableHaveNoNumber)
{
    // Five channels plus two make seven, as many as layouts 10, 11 and 12 have, so a lookup that
    // went by size would find a number for this set.
    auto fiveZeroTwo = Set::create5point0();
    fiveZeroTwo.addChannel (Set::topSideLeft);
    fiveZeroTwo.addChannel (Set::topSideRight);

    for (const auto& set : { Set::ambisonic (1), Set::discreteChannels (2), fiveZeroTwo, Set(), Set::disabled() })
        EXPECT_EQ (LMXChannelLayouts::getLayoutForChannelSet (set), -1) << set.getDescription();

    // 25 is one past the last table entry, and -1 is what a failed reverse lookup returns, so
    // passing that result straight back gives a disabled set.
    EXPECT_TRUE (LMXChannelLayouts::getChannelSetForLayout (25).isDisabled());
    EXPECT_TRUE (LMXChannelLayouts::getChannelSetForLayout (-1).isDisabled());
}

TEST (LMXChannelLayouts, DefaultIsStereoToStereo)
{
    // The pair holds layout numbers, not channel counts: number 1 is stereo, while mono is 0.
    EXPECT_EQ (LMXChannelLayouts::getDefaultLayout(), std::make_pair (1, 1));
}

struct LayoutRow
{
    Set input;
    Set output;
    // The expected answer when input and output are the only buses of the layout.
    bool accepted;
};

TEST (LMXChannelLayouts, AcceptsMonoOrStereoIntoAtLeastAsManyChannels)
{
    // Equal counts are not enough: LCR to LCR is refused, and so are two discrete channels, which
    // are not the stereo set. Stereo to LCR shows that the output is limited to mono or stereo
    // too, even where it has more channels than the input.
    const std::vector<LayoutRow> rows {
        { Set::mono(), Set::mono(), true },
        { Set::mono(), Set::stereo(), true },
        { Set::stereo(), Set::stereo(), true },
        { Set::stereo(), Set::mono(), false },
        { Set::createLCR(), Set::createLCR(), false },
        { Set::stereo(), Set::createLCR(), false },
        { Set::createLCR(), Set::stereo(), false },
        { Set::create5point1(), Set::create5point1(), false },
        { Set::disabled(), Set::stereo(), false },
        { Set::stereo(), Set::disabled(), false },
        { Set::discreteChannels (2), Set::discreteChannels (2), false },
    };

    for (const auto& row : rows)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.inputBuses.add (row.input);
        layout.outputBuses.add (row.output);
        EXPECT_EQ (LMXChannelLayouts::isBusesLayoutSupported (layout), row.accepted)
            << row.input.getDescription() << " -> " << row.output.getDescription();
    }

    // A layout with no input bus at all must be refused, not just one whose input bus is disabled.
    juce::AudioProcessor::BusesLayout withoutInput;
    withoutInput.outputBuses.add (Set::stereo());
    EXPECT_FALSE (LMXChannelLayouts::isBusesLayoutSupported (withoutInput));

    // Further buses are not looked at.
    juce::AudioProcessor::BusesLayout withSideChain;
    withSideChain.inputBuses.add (Set::stereo());
    // As a main input 5.1 is refused in the table above, so acceptance here shows that only the
    // first input bus counts.
    withSideChain.inputBuses.add (Set::create5point1());
    withSideChain.outputBuses.add (Set::stereo());
    EXPECT_TRUE (LMXChannelLayouts::isBusesLayoutSupported (withSideChain));
}

TEST (LMXChannelLayouts, SpeakerCodesKeepNamedSpeakersAndRenumberTheRest)
{
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::left), 1);
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::wideRight), 23);
    // From here on JUCE's own enum values cannot simply be cast: ambisonicACN0 is 24 in JUCE but
    // gets 26. The four ambisonic codes run 26 to 29 in the order ACN0, ACN3, ACN1, ACN2, which is
    // W, X, Y, Z.
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::ambisonicACN0), 26);
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::ambisonicACN1), 28);
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::ambisonicACN2), 29);
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::ambisonicACN3), 27);
    // The top side pair is 28 and 29 in JUCE and takes 24 and 25, directly after wideRight.
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::topSideLeft), 24);
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::topSideRight), 25);
    // 0 stands for a channel with no speaker position, so different channel types can share it.
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::unknown), 0);
    EXPECT_EQ (LMXChannelLayouts::speakerCodeForChannelType (Set::discreteChannel0), 0);
}
} // namespace
