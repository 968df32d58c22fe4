// A camera as it is now: its configuration plus what its commands changed.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "Camera.h"
#include "Request.h"

namespace camsim {

// What the commands changed in one camera. Made on the first change, so a
// camera nobody configures costs a null pointer.
struct CameraState {
    CameraSettings settings;
    uint32_t wrongAttempts = 0;  // in a row
    bool locked = false;
};

struct Credentials {
    std::string user;
    std::string password;
};

// The two Base64 slots at `offset` in the request body (missing bytes read
// as zero); nothing when a slot is not Base64.
std::optional<Credentials> credentialsIn(const Request& request, size_t offset);

enum class CredentialCheck { accepted, refused, locked };

class LiveCamera {
public:
    LiveCamera(const Camera& camera, std::unique_ptr<CameraState>& state);

    const Camera& config() const { return camera_; }
    const FixedAnswers& answers() const { return *camera_.answers; }
    const CameraSettings& settings() const;
    CameraSettings& changeSettings();
    void restoreFactorySettings();

    // Compares the request's authentication field with the camera's
    // credentials. `lockAfter` wrong ones in a row lock the camera for good.
    CredentialCheck checkCredentials(const Request& request);

    // The clock text the camera reports when the host's local time is
    // `localClock` and its time `now`.
    std::string clockText(const std::string& localClock, int64_t now) const;

private:
    CameraState& state();

    const Camera& camera_;
    std::unique_ptr<CameraState>& state_;
};

}  // namespace camsim
