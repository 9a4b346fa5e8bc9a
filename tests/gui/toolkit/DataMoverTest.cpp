// The painter-data hand-over: the reader always gets the newest complete record and never
// goes back to an older one, also while the writer publishes on another thread.

#include "gui/toolkit/QVRDataMover.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <functional>
#include <stdexcept>
#include <string>
#include <thread>

namespace
{
struct Record
{
    int value = 0;
    std::string text;
};

TEST (DataMover, FirstReadGivesTheDefaultRecordPublishedByTheConstructor)
{
    QVRDataMover<Record> mover;
    EXPECT_EQ (mover.getCurrent(), nullptr);
    const Record& first = mover.read();
    EXPECT_EQ (first.value, 0);
    EXPECT_EQ (first.text, "");
    EXPECT_EQ (mover.getCurrent(), &first);
}

TEST (DataMover, ReaderSeesOnlyTheNewestOfSeveralPublishesAndKeepsItUntilANewOne)
{
    QVRDataMover<Record> mover;
    for (int i = 1; i <= 3; ++i)
    {
        mover.staging.value = i;
        mover.staging.text = "record " + std::to_string (i);
        mover.publish();
    }

    const Record& taken = mover.read();
    EXPECT_EQ (taken.value, 3);
    EXPECT_EQ (taken.text, "record 3");

    // Nothing new: the same record in the same slot, however often it is read.
    const Record& again = mover.read();
    EXPECT_EQ (&again, &taken);
    EXPECT_EQ (mover.read().value, 3);

    // Editing staging without publishing changes nothing the reader sees.
    mover.staging.value = 99;
    EXPECT_EQ (mover.read().value, 3);

    mover.publish();
    EXPECT_EQ (mover.read().value, 99);
}

TEST (DataMover, AlternatingPublishAndReadNeverHandsBackAnOlderRecord)
{
    QVRDataMover<Record> mover;
    int lastSeen = 0;
    // Cycle the three slots through every position a few times.
    for (int i = 1; i <= 12; ++i)
    {
        mover.staging.value = i;
        mover.publish();
        if (i % 2 == 0)
            mover.publish(); // two in a row: the reader skips one
        const int seen = mover.read().value;
        EXPECT_EQ (seen, i);
        EXPECT_GE (seen, lastSeen);
        lastSeen = seen;
        EXPECT_EQ (mover.read().value, i);
    }
}

TEST (DataMover, ScopedPublishPublishesAtScopeEndAlsoWhenUnwinding)
{
    QVRDataMover<Record> mover;
    {
        auto edit = mover.scopedPublish();
        edit->value = 7;
        EXPECT_EQ (mover.read().value, 0) << "not before the scope ends";
    }
    EXPECT_EQ (mover.read().value, 7);

    try
    {
        auto edit = mover.scopedPublish();
        edit->value = 8;
        throw std::runtime_error ("edit failed half-way");
    }
    catch (const std::runtime_error&)
    {
    }
    EXPECT_EQ (mover.read().value, 8) << "what was staged is still published";
}

struct FragileRecord
{
    int value = 0;
    bool failCopy = false;

    FragileRecord() = default;
    FragileRecord (const FragileRecord&) = default;
    FragileRecord& operator= (const FragileRecord& other)
    {
        if (other.failCopy)
            throw std::bad_alloc();
        value = other.value;
        return *this;
    }
};

TEST (DataMover, FailedCopyLeavesTheReaderWithThePreviousRecord)
{
    QVRDataMover<FragileRecord> mover;
    mover.staging.value = 1;
    mover.publish();
    EXPECT_EQ (mover.read().value, 1);

    mover.staging.value = 2;
    mover.staging.failCopy = true;
    EXPECT_THROW (mover.publish(), std::bad_alloc);
    EXPECT_EQ (mover.read().value, 1);

    mover.staging.failCopy = false;
    mover.publish();
    EXPECT_EQ (mover.read().value, 2);
}

/** Runs a function before each atomic step of the reader. */
struct ReaderProbe
{
    void readerStep() { if (onStep) onStep(); }
    std::function<void()> onStep;
};

TEST (DataMover, APublishFallingBetweenAnyTwoStepsOfAReadNeverSendsTheReaderBack)
{
    // Every point at which a complete publish can land inside a read, and a second publish
    // in the read after; the reader's values must never decrease and must end at the newest.
    for (int firstAt = 0; firstAt < 4; ++firstAt)
    {
        for (int secondAt = firstAt + 1; secondAt < 8; ++secondAt)
        {
            QVRDataMover<Record, ReaderProbe> mover;
            int step = 0;
            int next = 1;
            mover.probe.onStep = [&] {
                const int now = step++;
                if (now == firstAt || now == secondAt)
                {
                    mover.staging.value = next++;
                    mover.publish();
                }
            };

            int last = 0;
            for (int r = 0; r < 6; ++r)
            {
                const int seen = mover.read().value;
                EXPECT_GE (seen, last) << "publishes at reader steps " << firstAt << " and " << secondAt << ", read " << r;
                last = std::max (last, seen);
            }
            mover.probe.onStep = nullptr;
            EXPECT_EQ (mover.read().value, next - 1) << "the newest record arrives";
        }
    }
}

// A record whose every word derives from its sequence number, so a torn copy shows.
struct Sequenced
{
    uint64_t sequence = 0;
    std::array<uint64_t, 15> words {};

    void fill (uint64_t s)
    {
        sequence = s;
        for (size_t i = 0; i < words.size(); ++i)
            words[i] = s * (i + 1) ^ 0x9E3779B97F4A7C15ull;
    }

    bool consistent() const
    {
        for (size_t i = 0; i < words.size(); ++i)
            if (words[i] != (sequence * (i + 1) ^ 0x9E3779B97F4A7C15ull))
                return sequence == 0 && words[i] == 0;
        return true;
    }
};

TEST (DataMover, WriterAndReaderOnTwoThreadsSeeNoOlderAndNoTornRecord)
{
    constexpr uint64_t kPublishes = 300000;
    QVRDataMover<Sequenced> mover;

    std::atomic<bool> readerStarted { false };
    std::thread writer ([&] {
        while (! readerStarted.load())
            std::this_thread::yield();
        for (uint64_t s = 1; s <= kPublishes; ++s)
        {
            mover.staging.fill (s);
            mover.publish();
        }
    });

    uint64_t last = 0;
    uint64_t backwards = 0;
    uint64_t torn = 0;
    readerStarted.store (true);
    while (last < kPublishes)
    {
        const Sequenced& record = mover.read();
        if (! record.consistent())
            ++torn;
        if (record.sequence < last)
            ++backwards;
        last = std::max (last, record.sequence);
    }
    writer.join();

    EXPECT_EQ (backwards, 0u) << "the reader went back to an older record";
    EXPECT_EQ (torn, 0u) << "the reader saw a record while it was written";
    EXPECT_EQ (mover.read().sequence, kPublishes);
}
} // namespace
