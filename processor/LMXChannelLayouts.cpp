/*
 * Translates between layout numbers, JUCE channel sets and speaker codes, and decides which
 * main-bus pairs are accepted. One table of sets, built on first use and only read afterwards,
 * serves both directions: number to set is an index into it, set to number a search through it.
 * The bus check turns both sets into numbers and looks for that pair in a short list; the default
 * layout is picked from the same list, so changing the list affects both.
 */
#include "processor/LMXChannelLayouts.h"

#include <algorithm>
#include <array>
#include <initializer_list>
#include <utility>

#include "product/QVRProduct.h"

namespace
{
    using Set = juce::AudioChannelSet;

    Set makeSet (std::initializer_list<Set::ChannelType> types)
    {
        return Set::channelSetWithChannels (juce::Array<Set::ChannelType> (types));
    }

    // The base comes in by value, so one base can serve several layouts: fiveOne stays 5.1 after
    // 5.1.2 and 5.1.4 are made from it.
    Set withChannels (Set set, std::initializer_list<Set::ChannelType> extra)
    {
        for (auto type : extra)
            set.addChannel (type);
        return set;
    }

    /** The 25 sets in layout-number order. Each is exactly the listed channel types; the
        larger sets are built from the smaller ones to mirror how the formats are defined. */
    std::array<Set, LMXChannelLayouts::kNumLayouts> makeLayoutSets()
    {
        // The 5.x sets use the plain surround types while 7.0 uses side and rear ones, so a
        // five-channel set with side surrounds equals no entry and gets -1.
        const auto fiveZero = makeSet ({ Set::left, Set::right, Set::centre, Set::leftSurround, Set::rightSurround });
        const auto fiveOne = withChannels (fiveZero, { Set::LFE });
        const auto sixZero = withChannels (fiveZero, { Set::centreSurround });
        const auto sevenZero = makeSet ({ Set::left, Set::right, Set::centre, Set::leftSurroundSide, Set::rightSurroundSide,
                                          Set::leftSurroundRear, Set::rightSurroundRear });
        const auto sevenZeroSDDS = makeSet ({ Set::left, Set::right, Set::centre, Set::leftSurround, Set::rightSurround,
                                              Set::leftCentre, Set::rightCentre });
        const auto sevenZeroFour = withChannels (sevenZero, { Set::topFrontLeft, Set::topFrontRight, Set::topRearLeft, Set::topRearRight });
        const auto sevenOne = withChannels (sevenZero, { Set::LFE });
        const auto sevenOneFour = withChannels (sevenOne, { Set::topFrontLeft, Set::topFrontRight, Set::topRearLeft, Set::topRearRight });
        const auto nineZeroFour = withChannels (sevenZeroFour, { Set::wideLeft, Set::wideRight });
        const auto nineZeroSix = withChannels (nineZeroFour, { Set::topSideLeft, Set::topSideRight });

        // The position in this list is the layout number, so inserting or moving an entry
        // renumbers others. One entry too few would still compile and leave an empty set at the
        // end, which an empty bus would then match.
        return { {
            makeSet ({ Set::centre }),                                                             // 0 mono
            makeSet ({ Set::left, Set::right }),                                                   // 1 stereo
            makeSet ({ Set::left, Set::right, Set::centre }),                                      // 2 LCR
            makeSet ({ Set::left, Set::right, Set::centre, Set::centreSurround }),                 // 3 LCRS
            makeSet ({ Set::left, Set::right, Set::leftSurround, Set::rightSurround }),            // 4 quadraphonic
            fiveZero,                                                                              // 5 5.0
            fiveOne,                                                                               // 6 5.1
            withChannels (fiveOne, { Set::topSideLeft, Set::topSideRight }),                       // 7 5.1.2
            withChannels (fiveOne, { Set::topFrontLeft, Set::topFrontRight, Set::topRearLeft, Set::topRearRight }), // 8 5.1.4
            sixZero,                                                                               // 9 6.0
            withChannels (sixZero, { Set::LFE }),                                                  // 10 6.1
            sevenZero,                                                                             // 11 7.0
            sevenZeroSDDS,                                                                         // 12 7.0 SDDS
            withChannels (sevenZero, { Set::topSideLeft, Set::topSideRight }),                     // 13 7.0.2
            sevenZeroFour,                                                                         // 14 7.0.4
            withChannels (sevenZeroFour, { Set::topSideLeft, Set::topSideRight }),                 // 15 7.0.6
            sevenOne,                                                                              // 16 7.1
            withChannels (sevenZeroSDDS, { Set::LFE }),                                            // 17 7.1 SDDS
            withChannels (sevenOne, { Set::topSideLeft, Set::topSideRight }),                      // 18 7.1.2
            sevenOneFour,                                                                          // 19 7.1.4
            withChannels (sevenOneFour, { Set::topSideLeft, Set::topSideRight }),                  // 20 7.1.6
            nineZeroFour,                                                                          // 21 9.0.4
            nineZeroSix,                                                                           // 22 9.0.6
            withChannels (nineZeroFour, { Set::LFE }),                                             // 23 9.1.4
            withChannels (nineZeroSix, { Set::LFE }),                                              // 24 9.1.6
        } };
    }

    const std::array<Set, LMXChannelLayouts::kNumLayouts>& layoutSets()
    {
        // The first caller builds the table and callers arriving meanwhile wait for it; later
        // calls only read it.
        static const auto sets = makeLayoutSets();
        return sets;
    }

    /** The (input, output) layout numbers the main buses may have: mono to mono, mono to
        stereo and stereo to stereo. */
    constexpr std::array<std::pair<int, int>, 3> kSupportedLayoutPairs { { { 0, 0 }, { 0, 1 }, { 1, 1 } } };
}

//==============================================================================
juce::AudioChannelSet LMXChannelLayouts::getChannelSetForLayout (int layoutNumber)
{
    // Checked before the cast, which would turn -1 into a huge index.
    if (layoutNumber < 0 || layoutNumber >= kNumLayouts)
        return {};
    return layoutSets()[static_cast<std::size_t> (layoutNumber)];
}

int LMXChannelLayouts::getLayoutForChannelSet (const juce::AudioChannelSet& set)
{
    const auto& sets = layoutSets();
    // Equality needs exactly the same channel types. Every entry has at least one channel, so the
    // empty set runs through to -1.
    for (int n = 0; n < kNumLayouts; ++n)
        if (sets[static_cast<std::size_t> (n)] == set)
            return n;
    return -1;
}

std::pair<int, int> LMXChannelLayouts::getDefaultLayout()
{
    std::pair<int, int> best { -1, -1 };
    // A pair's score is the sum of the map's values for its two numbers. The search starts from
    // the score of no layout on either side, so the map needs an entry for -1, and {-1, -1} is
    // returned if no pair beats it.
    auto bestScore = kIntPairMap26.at (-1) + kIntPairMap26.at (-1);

    for (const auto& candidate : kSupportedLayoutPairs)
    {
        const auto score = kIntPairMap26.at (candidate.first) + kIntPairMap26.at (candidate.second);
        // Strictly greater, so of two pairs with equal scores the one listed first wins.
        if (score > bestScore)
        {
            best = candidate;
            bestScore = score;
        }
    }

    return best;
}

bool LMXChannelLayouts::isBusesLayoutSupported (const juce::AudioProcessor::BusesLayout& layout)
{
    const auto inputSet = layout.getMainInputChannelSet();
    const auto outputSet = layout.getMainOutputChannelSet();
    // A missing or empty main bus becomes -1, which no listed pair contains. Order counts too:
    // stereo to mono gives {1, 0} and is refused, while mono to stereo gives {0, 1} and is found.
    const std::pair layouts { getLayoutForChannelSet (inputSet), getLayoutForChannelSet (outputSet) };

    if (std::find (kSupportedLayoutPairs.begin(), kSupportedLayoutPairs.end(), layouts) == kSupportedLayoutPairs.end())
        return false;

    return ! inputSet.isDisabled() && ! outputSet.isDisabled()
        && ! inputSet.isDiscreteLayout() && ! outputSet.isDiscreteLayout();
}

int32_t LMXChannelLayouts::speakerCodeForChannelType (juce::AudioChannelSet::ChannelType type) noexcept
{
    const auto t = static_cast<int32_t> (type);

    // JUCE's values up to wideRight (23) serve as codes unchanged. The range must stop there:
    // ambisonicACN0 is 24 in JUCE and would clash with the code 24 given to topSideLeft below.
    if (t >= Set::left && t <= Set::wideRight)
        return t;

    switch (type)
    {
        // Not a constant shift: JUCE numbers these four types 24 to 27 in ACN order, but here ACN3
        // takes 27, ahead of ACN1 and ACN2.
        case Set::ambisonicACN0: return 26;
        case Set::ambisonicACN1: return 28;
        case Set::ambisonicACN2: return 29;
        case Set::ambisonicACN3: return 27;
        case Set::topSideLeft:   return 24;
        case Set::topSideRight:  return 25;
        // Every other type shares 0, a code no named case yields, since left starts at 1.
        default:                 return 0;
    }
}
