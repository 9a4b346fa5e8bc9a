/*
 * Checks the memory layout, copying and ownership rules of QVRChannelBuffer. The stride tests
 * install a chosen vector back-end first, because the row length and channel addresses are checked
 * against that back-end's alignment. The copy tests fill a source with numbers that identify
 * channel and frame, so that a value read from a destination tells where it came from. The
 * remaining tests separate buffers that own their samples from views and channel slots that point
 * into memory held elsewhere.
 */
#include "dsp/QVRChannelBuffer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <stdexcept>
#include <vector>

#include "vector/QVRCPUDetect.h"
#include "vector/QVRDispatch.h"

namespace
{
/** Runs a test body with the back-end of the given level installed, then restores the
    detected one. Skips when the processor cannot run it. */
class WithBackend
{
public:
    // The result is only stored here, so a test must ask ok() before it relies on the level. The
    // destructor resets the back-end whether or not the install succeeded.
    WithBackend (int level, bool fma) : installed (vQVR_vSSETestInit (level, fma)) {}
    ~WithBackend() { vQVR_wrapperReset(); }
    bool ok() const { return installed; }

private:
    bool installed;
};

// Strides are counted in samples, not bytes, so the float and double figures differ for the same
// alignment.
struct StrideCase
{
    const char* name;
    int level;
    bool fma;
    uint32_t samples;
    uint32_t floatStride;
    uint32_t doubleStride;
};

class ChannelBufferStride : public ::testing::TestWithParam<StrideCase> {};

TEST_P (ChannelBufferStride, RoundsToWholeAlignmentUnitsAndAlignsEveryChannel)
{
    const auto& c = GetParam();
    WithBackend backend (c.level, c.fma);
    if (! backend.ok())
        GTEST_SKIP() << "this processor cannot run that back-end";

    // Both buffers are built after the back-end is installed and, being declared later, are
    // destroyed before it is reset.
    QVRChannelBuffer<float> f (3, c.samples);
    QVRChannelBuffer<double> d (3, c.samples);
    EXPECT_EQ (f.getStride(), c.floatStride);
    EXPECT_EQ (d.getStride(), c.doubleStride);
    EXPECT_EQ (f.getNumSamples(), c.samples);

    for (uint32_t ch = 0; ch < 3; ++ch)
    {
        EXPECT_EQ ((uintptr_t) f.getChannel (ch) % vQVR_alignment(), 0u);
        EXPECT_EQ ((uintptr_t) d.getChannel (ch) % vQVR_alignment(), 0u);
        // Channels lie one stride apart, not one sample count apart. With 10 samples and a stride
        // of 12, channel 2 starts 24 floats after channel 0.
        EXPECT_EQ (f.getChannel (ch), f.getChannel (0) + ch * c.floatStride);
        for (uint32_t i = 0; i < c.samples; ++i)
            ASSERT_EQ (f.getChannel (ch)[i], 0.0f);
    }
}

// Each stride is the sample count rounded up to whole vectors. At level 7, 10 samples become 16
// floats (two groups of 8) or 12 doubles (three groups of 4). A count that already fits, such as
// 16 at level 5, gains no padding.
INSTANTIATE_TEST_SUITE_P (Alignments, ChannelBufferStride, ::testing::Values (
    StrideCase { "Sse41_10",    5, false, 10, 12, 10 },
    StrideCase { "Sse41_1",     5, false, 1,  4,  2 },
    StrideCase { "Sse41_16",    5, false, 16, 16, 16 },
    StrideCase { "Avx_10",      7, false, 10, 16, 12 },
    StrideCase { "Avx512_10",   9, true,  10, 16, 16 },
    StrideCase { "Avx512_17",   9, true,  17, 32, 24 }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRChannelBuffer, SizeZeroWithChannelsThrowsTheArrayMessage)
{
    QVRChannelBuffer<float> buffer (2, 8);
    try
    {
        // Size zero is an error only when there are channels: this call throws, while constructing
        // with zero channels and zero samples below does not.
        buffer.setSize (0);
        FAIL() << "expected std::out_of_range";
    }
    catch (const std::out_of_range& e)
    {
        EXPECT_STREQ (e.what(), "QVRArray::at() : index is out of range");
    }
    EXPECT_NO_THROW (QVRChannelBuffer<float> (0, 0));
}

TEST (QVRChannelBuffer, SetSizeLosesTheContentsAndZeroes)
{
    QVRChannelBuffer<double> buffer (2, 8);
    buffer.getChannel (1)[3] = 5.0;
    // The size is unchanged, yet the 5.0 must be gone: setSize clears even when there is nothing
    // to resize.
    buffer.setSize (8);
    EXPECT_EQ (buffer.getChannel (1)[3], 0.0);
    buffer.setSize (100);
    EXPECT_EQ (buffer.getNumSamples(), 100u);
    EXPECT_EQ (buffer.getChannel (1)[99], 0.0);
}

/** A buffer whose channel c holds c * 100 + i. */
QVRChannelBuffer<float> numbered (uint32_t channels, uint32_t samples)
{
    // Values stay unique per channel up to 100 samples; channel 1, sample 5 holds 105.
    QVRChannelBuffer<float> b (channels, samples);
    for (uint32_t c = 0; c < channels; ++c)
        for (uint32_t i = 0; i < samples; ++i)
            b.getChannel (c)[i] = float (c * 100 + i);
    return b;
}

struct CopyCase
{
    const char* name;
    uint32_t sourceChannels;
    uint32_t destinationChannels;
    // A single source channel feeds each destination channel. Otherwise channels pair up by index,
    // surplus source channels are ignored and surplus destination channels keep their contents.
    std::vector<int> sourceOfChannel; ///< per destination channel: source channel, or -1 = untouched
};

class ChannelRule : public ::testing::TestWithParam<CopyCase> {};

TEST_P (ChannelRule, CopiesByTheChannelRule)
{
    const auto& c = GetParam();
    const auto source = numbered (c.sourceChannels, 16);
    QVRChannelBuffer<float> destination (c.destinationChannels, 16);
    // The source holds no negative numbers, so -1 marks a sample that the copy did not write.
    for (uint32_t ch = 0; ch < c.destinationChannels; ++ch)
        for (uint32_t i = 0; i < 16; ++i)
            destination.getChannel (ch)[i] = -1.0f;

    // Only 10 of the 16 frames are copied, which lets the check below catch a copy that runs past
    // the requested count.
    destination.copyFrom (source, 10);

    for (uint32_t ch = 0; ch < c.destinationChannels; ++ch)
        for (uint32_t i = 0; i < 16; ++i)
        {
            const int from = c.sourceOfChannel[ch];
            // In StereoToThree, channel 1 expects 109 at frame 9 and -1 at frame 10, while channel
            // 2 expects -1 throughout.
            const float expected = (from >= 0 && i < 10) ? float (from * 100 + (int) i) : -1.0f;
            ASSERT_EQ (destination.getChannel (ch)[i], expected) << "channel " << ch << " frame " << i;
        }
}

INSTANTIATE_TEST_SUITE_P (Counts, ChannelRule, ::testing::Values (
    CopyCase { "StereoToStereo", 2, 2, { 0, 1 } },
    CopyCase { "MonoToStereo",   1, 2, { 0, 0 } },
    CopyCase { "ThreeToStereo",  3, 2, { 0, 1 } },
    CopyCase { "StereoToThree",  2, 3, { 0, 1, -1 } }),
    [] (const auto& info) { return std::string (info.param.name); });

TEST (QVRChannelBuffer, CopyFromConvertsBetweenPrecisions)
{
    QVRChannelBuffer<double> source (1, 4);
    // 0.1 has no exact binary form, so the copy must round the double to the nearest float to
    // equal 0.1f. The mono source also shows that spreading to two channels works across
    // precisions.
    source.getChannel (0)[2] = 0.1;
    QVRChannelBuffer<float> destination (2, 4);
    destination.copyFrom (source, 4);
    EXPECT_EQ (destination.getChannel (0)[2], 0.1f);
    EXPECT_EQ (destination.getChannel (1)[2], 0.1f);
}

TEST (QVRChannelBuffer, ViewAliasesTheSourceChannels)
{
    auto source = numbered (2, 8);
    QVRChannelBuffer<float> view;
    // The range is half open: 1 to 2 selects channel 1 alone, and 1 to 1 further down selects
    // nothing.
    view.makeView (source, 1, 2);
    EXPECT_EQ (view.getNumChannels(), 1u);
    // A view takes over the stride but not the length, so its sample count cannot be used as a
    // loop bound here.
    EXPECT_EQ (view.getNumSamples(), 0u);
    EXPECT_EQ (view.getStride(), source.getStride());
    EXPECT_FALSE (view.ownsStorage());
    EXPECT_EQ (view.getChannel (0), source.getChannel (1));

    view.getChannel (0)[0] = 42.0f;
    EXPECT_EQ (source.getChannel (1)[0], 42.0f);

    QVRChannelBuffer<float> empty;
    empty.makeView (source, 1, 1);
    EXPECT_EQ (empty.getNumChannels(), 0u);
}

TEST (QVRChannelBuffer, AssignmentDeepCopiesOwnersAndSharesViews)
{
    auto source = numbered (2, 8);
    QVRChannelBuffer<float> copy;
    copy = source;
    EXPECT_TRUE (copy.ownsStorage());
    EXPECT_NE (copy.getChannel (1), source.getChannel (1));
    EXPECT_EQ (copy.getChannel (1)[5], 105.0f);
    // The copy's channel pointers must be laid out over its own storage; pointers carried over
    // from the source would fail here.
    EXPECT_EQ (copy.getChannel (1), copy.getChannel (0) + copy.getStride());

    QVRChannelBuffer<float> view;
    view.makeView (source, 0, 2);
    // Copying a view copies the pointers, not the samples, so the source has to outlive both
    // views.
    const QVRChannelBuffer<float> viewCopy (view);
    EXPECT_FALSE (viewCopy.ownsStorage());
    EXPECT_EQ (viewCopy.getChannel (1), source.getChannel (1));
}

TEST (QVRChannelBuffer, ExternalChannelSlotsPointWhereTheyAreTold)
{
    std::vector<float> left (32), right (32);
    float* host[] = { left.data(), right.data() };
    QVRChannelBuffer<float> slots (2);
    // The samples stay in the two vectors, which must live as long as the slots are used. The
    // length comes from the second argument.
    slots.setChannelPointers (host, 32);
    EXPECT_EQ (slots.getNumSamples(), 32u);
    EXPECT_EQ (slots.getChannel (1), right.data());
}
} // namespace
