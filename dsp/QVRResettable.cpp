/*
 * Forwards one reset through a tree of blocks: each list holds plain addresses, and a block with
 * inner members passes the call on to its own child list.
 */
#include "dsp/QVRResettable.h"

#include <algorithm>

void QVRResetter::add (QVRResettable* block)
{
    blocks.push_back (block);
}

void QVRResetter::remove (QVRResettable* block)
{
    if (auto it = std::find (blocks.begin(), blocks.end(), block); it != blocks.end())
        blocks.erase (it);
}

void QVRResetter::resetAll()
{
    for (auto* block : blocks)
        block->reset();
}

//==============================================================================
QVRResettable::QVRResettable (const std::shared_ptr<QVRResetter>& resetter)
    : parent (resetter)
{
    if (resetter != nullptr)
        resetter->add (this);
}

QVRResettable::~QVRResettable()
{
    // Locking fails once the list is gone, so a block may outlive the resetter it registered in.
    if (auto list = parent.lock())
        list->remove (this);
}

void QVRResettable::reset()
{
    if (children != nullptr)
        children->resetAll();
}

const std::shared_ptr<QVRResetter>& QVRResettable::getChildResetter()
{
    if (children == nullptr)
        children = std::make_shared<QVRResetter>();
    return children;
}
