/*
 * Keeps parameter links in both directions: a driver first collects its targets, registerLinks
 * then enters the driver in each target, and notifications run from driver to targets.
 */
#include "processor/LMXMetaParameter.h"

LMXMetaParameter::LMXMetaParameter (uint32_t id, float normalisedDefault)
    : sourceId (id), linkValues ({ normalisedDefault, normalisedDefault })
{
}

LMXMetaParameter::~LMXMetaParameter() = default;

void LMXMetaParameter::addLinkedParameter (LMXMetaParameter& target)
{
    // Only the pointer is kept, so the target must outlive its use here.
    linkedParameters[target.getSourceId()] = &target;
}

void LMXMetaParameter::registerLinks()
{
    for (auto& [id, target] : linkedParameters)
        target->linkSources[sourceId] = this;
}

void LMXMetaParameter::notifyLinkedParameters()
{
    for (auto& [id, target] : linkedParameters)
        target->onLinkedParameterChanged (sourceId);
}

LMXMetaParameter* LMXMetaParameter::findLinkSource (uint32_t id) const
{
    const auto found = linkSources.find (id);
    return found == linkSources.end() ? nullptr : found->second;
}

LMXMetaParameter* LMXMetaParameter::firstLinkSourceOfKind (int32_t kind) const
{
    // The map is sorted by id: of matching sources 7 and 3, 3 is returned.
    for (const auto& [id, source] : linkSources)
        if (source->getLinkKind() == kind)
            return source;
    return nullptr;
}
