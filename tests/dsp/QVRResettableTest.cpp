/*
 * Checks how blocks register with a shared resetter and in what order a reset reaches them. Each
 * test block writes its name to a log held by the test and then calls the base reset, which passes
 * the reset on to members built on its child resetter. The log thus shows both order and nesting,
 * while the resetter's size shows who registered where. The last test checks that a block reports
 * the configuration it was built from.
 */
#include "dsp/QVRAudioBase.h"
#include "dsp/QVRResettable.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace
{
/** Records its resets in a shared log under its name. */
class LoggingBlock : public QVRResettable
{
public:
    LoggingBlock (const std::shared_ptr<QVRResetter>& resetter, std::string blockName, std::vector<std::string>& sharedLog)
        : QVRResettable (resetter), name (std::move (blockName)), log (sharedLog) {}

    void reset() override
    {
        // Logged before the base call, so an owner's name comes ahead of its members'; swapped,
        // the composite would log "outer" last.
        log.push_back (name);
        QVRResettable::reset();
    }

private:
    std::string name;
    // The log must outlive the block, so the tests declare it first.
    std::vector<std::string>& log;
};

/** A block with two inner members built on its own resetter. */
class CompositeBlock : public LoggingBlock
{
public:
    CompositeBlock (const std::shared_ptr<QVRResetter>& resetter, std::vector<std::string>& sharedLog)
        : LoggingBlock (resetter, "outer", sharedLog),
          first (getChildResetter(), "inner 1", sharedLog),
          second (getChildResetter(), "inner 2", sharedLog) {}

private:
    LoggingBlock first, second;
};

TEST (QVRResetter, ResetsLiveBlocksInConstructionOrderAndForgetsDestroyedOnes)
{
    std::vector<std::string> log;
    auto resetter = std::make_shared<QVRResetter>();
    LoggingBlock a (resetter, "a", log);
    auto b = std::make_unique<LoggingBlock> (resetter, "b", log);
    LoggingBlock c (resetter, "c", log);
    ASSERT_EQ (resetter->size(), 3u);

    // This resets the unique_ptr and so destroys the block; its own reset() does not run.
    b.reset();
    EXPECT_EQ (resetter->size(), 2u);

    resetter->resetAll();
    EXPECT_EQ (log, (std::vector<std::string> { "a", "c" }));
}

TEST (QVRResetter, BlockResetReachesItsInnerMembersInOrder)
{
    std::vector<std::string> log;
    auto resetter = std::make_shared<QVRResetter>();
    CompositeBlock block (resetter, log);
    EXPECT_EQ (resetter->size(), 1u) << "inner members register with their owner, not the engine";

    resetter->resetAll();
    EXPECT_EQ (log, (std::vector<std::string> { "outer", "inner 1", "inner 2" }));
}

TEST (QVRResetter, BlockOutlivingItsResetterOrWithoutOneIsHarmless)
{
    std::vector<std::string> log;
    auto resetter = std::make_shared<QVRResetter>();
    auto block = std::make_unique<LoggingBlock> (resetter, "orphan", log);
    resetter.reset();
    block.reset(); // must not touch the gone list

    LoggingBlock loose (nullptr, "loose", log);
    loose.reset();
    EXPECT_EQ (log, (std::vector<std::string> { "loose" }));
}

TEST (QVRAudioBase, CarriesTheConfiguration)
{
    auto resetter = std::make_shared<QVRResetter>();
    QVRAudioBaseM block ({ 256, 44100.0, resetter, 2 });
    EXPECT_EQ (block.getBlockSize(), 256u);
    EXPECT_EQ (block.getSampleRate(), 44100.0);
    EXPECT_EQ (block.getNumChannels(), 2u);
    EXPECT_EQ (resetter->size(), 1u);
}
} // namespace
