// A camera as it is now: what its commands changed over its configuration.
#include "LiveCamera.h"

#include <algorithm>
#include <cstring>

#include "Base64.h"
#include "LandapTime.h"

namespace camsim {

namespace {

// Gives a camera's current settings, clock and login result. Reads use the factory settings until
// something needs a CameraState; state() then makes one from a copy of them. The pointer to it
// belongs to the caller and is held by reference, so changes outlast the LiveCamera object.
std::optional<std::string> slotText(const Request& request, size_t offset)
{
    char slot[LANDAP_AUTH_SLOT_SIZE] = {};
    if (offset < request.body.size())
        std::memcpy(slot, request.body.data() + offset,
                    std::min<size_t>(sizeof slot, request.body.size() - offset));
    // A slot filled to its last byte has no NUL, hence the bounded length.
    return decodeBase64(std::string_view(slot, strnlen(slot, sizeof slot)));
}

}  // namespace

std::optional<Credentials> credentialsIn(const Request& request, size_t offset)
{
    std::optional<std::string> user = slotText(request, offset);
    std::optional<std::string> password = slotText(request, offset + LANDAP_AUTH_SLOT_SIZE);
    if (!user || !password) return std::nullopt;
    return Credentials{*user, *password};
}

LiveCamera::LiveCamera(const Camera& camera, std::unique_ptr<CameraState>& state)
    : camera_(camera), state_(state)
{
}

const CameraSettings& LiveCamera::settings() const
{
    return state_ ? state_->settings : camera_.factorySettings;
}

CameraSettings& LiveCamera::changeSettings()
{
    return state().settings;
}

void LiveCamera::restoreFactorySettings()
{
    // Puts back the settings alone: the count of wrong attempts and the lock stay. Without a state
    // the factory settings are already in force.
    if (state_) state_->settings = camera_.factorySettings;
}

CameraState& LiveCamera::state()
{
    if (!state_) state_ = std::make_unique<CameraState>(CameraState{camera_.factorySettings});
    return *state_;
}

CredentialCheck LiveCamera::checkCredentials(const Request& request)
{
    // Comes before the comparison, so a locked camera turns away the right credentials too.
    if (state_ && state_->locked) return CredentialCheck::locked;
    const std::optional<Credentials> given = credentialsIn(request, 0);
    const CameraSettings& own = settings();
    if (given && given->user == own.user && given->password == own.password) {
        if (state_) state_->wrongAttempts = 0;
        return CredentialCheck::accepted;
    }
    CameraState& s = state();
    ++s.wrongAttempts;
    const uint32_t lockAfter = answers().lockAfter;
    // With lockAfter 3 the third wrong attempt in a row sets the lock but is still answered as
    // refused; the fourth gets locked. 0 turns locking off.
    if (lockAfter != 0 && s.wrongAttempts >= lockAfter) s.locked = true;
    return CredentialCheck::refused;
}

std::string LiveCamera::clockText(const std::string& localClock, int64_t now) const
{
    const CameraSettings& s = settings();
    if (!s.clock) return localClock;
    if (answers().clockRuns && s.clockSetAt != 0) {
        // The set time moves on by the time passed since: "20240101120000" set at 1000 reads
        // "20240101120100" at 1060. A text that does not parse is reported as it was set.
        if (std::optional<int64_t> setTime = parseLandapTime(*s.clock))
            return formatLandapTime(*setTime + (now - s.clockSetAt));
    }
    return *s.clock;
}

}  // namespace camsim
