// A camera's configured reply rules, layered from its faults to the
// entries of its commands, and its fixed answers.
#include "Camera.h"

namespace camsim {

namespace {

template <typename T>
void take(std::optional<T>& below, const std::optional<T>& above)
{
    if (above) below = above;
}

}  // namespace

void ReplyRules::overlay(const ReplyRules& above)
{
    take(silent, above.silent);
    take(answerFrom, above.answerFrom);
    take(answerTwice, above.answerTwice);
    take(delayMs, above.delayMs);
    take(sequenceDelta, above.sequenceDelta);
    take(magic, above.magic);
    take(command, above.command);
    take(protoVersion, above.protoVersion);
    take(errorCode, above.errorCode);
    take(bodyLength, above.bodyLength);
    take(cutTo, above.cutTo);
    take(bodySize, above.bodySize);
    take(body, above.body);
    take(surveyStopAfter, above.surveyStopAfter);
}

ReplyRules RuleLayer::forRequest(bool isDiscovery) const
{
    ReplyRules rules = all;
    rules.overlay(isDiscovery ? discovery : directed);
    return rules;
}

uint32_t FixedAnswers::waitMsFor(uint16_t command) const
{
    auto it = waitMsByCommand.find(command);
    return it == waitMsByCommand.end() ? waitMs : it->second;
}

}  // namespace camsim
