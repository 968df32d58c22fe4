// Every result code of the library as a sentence for people, with the exit
// status it leads to.
#pragma once

#include <cstdint>
#include <string>

#include "ExitStatus.h"

// Who was asked, which tells what a code means.
enum class Responder {
    Camera,  // a LANDAP command to the camera
    TilvoService,  // the camera's Tilvo service on its second port
    DhcpServer,  // the DHCP probe on the host's interface
    FreeAddress,  // the suggestion computed from the host's interface
};

struct FailureContext {
    std::string camera;  // "camera 00:00:5e:00:53:01 (Door)"
    std::string operation;  // "reading the date and time"
    Responder responder = Responder::Camera;
    bool cameraAnswered = false;  // it answered a request of this run before
    bool credentialsGiven = false;
    int32_t refusalCode = 0;  // the camera's failure code, when it gave one
    std::string cameraArgument;  // how the user named it, for the advice
};

// The failure that result `code` (never QVF_OK) stands for.
Failure ExplainResult(int code, const FailureContext& context);
