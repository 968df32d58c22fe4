// The library's result codes as sentences, with advice that fits the
// request that failed.
#include "ResultMessages.h"

#include "Credentials.h"
#include "QVFLANFinderLib.h"

namespace {

// Turns a library result code into a Failure that holds an exit status and one readable sentence.
// ExplainResult picks the case from the code. For codes with more than one meaning it also looks
// at who was asked, whether the camera had answered before and whether it gave a refusal code.
// NothingToReport and CredentialAdvice supply the parts that depend on the request, and Sentence
// joins the pieces into a common form. The functions keep no state and return the Failure instead
// of throwing it, so the caller decides when to throw.
Failure Sentence(ExitStatus status, const FailureContext& context, const std::string& what,
                 const std::string& advice)
{
    // The full stops after the cause and the advice are added here, so callers pass both without
    // one. Camera "camera 00:00:5e:00:53:01 (Door)" and operation "reading the date and time" give
    // "camera 00:00:5e:00:53:01 (Door): reading the date and time failed: the camera had nothing
    // to report. Try again."
    return Failure(status, context.camera + ": " + context.operation + " failed: " + what + ". " +
                               advice + ".");
}

std::string CredentialAdvice(const FailureContext& context)
{
    // Without a user name there is nothing to check yet, so the advice explains how to supply one
    // and where the password is then taken from.
    if (!context.credentialsGiven)
        return "Give the camera's user name with --user; the password is then read from "
               "--password-file, " +
               std::string(kPasswordVariable) + " or a prompt";
    return "Check the user name given with --user and the password";
}

Failure NothingToReport(const FailureContext& context)
{
    // The switch has no default and names each Responder. A new enumerator without a case of its
    // own would get the camera's sentence below.
    switch (context.responder) {
    case Responder::TilvoService:
        return Sentence(ExitStatus::NoAnswer, context, "the camera's Tilvo service did not answer",
                        "Check that this camera offers the Tilvo service, then try again");
    case Responder::DhcpServer:
        return Sentence(ExitStatus::NoAnswer, context,
                        "no DHCP server answered on the interface the camera was found on",
                        "Give the camera a fixed address with set-network, or check the DHCP "
                        "server");
    case Responder::FreeAddress:
        // This case has its own exit status, so that a script can tell a full or unusable network
        // from a responder that stayed silent.
        return Sentence(ExitStatus::NoFreeAddress, context,
                        "no free address on the network of the interface the camera was found "
                        "on: every address tried is held, or the interface has no address or a "
                        "mask that leaves no room for another host",
                        "Free an address of that network, or choose one by hand");
    case Responder::Camera:
        break;
    }
    return Sentence(ExitStatus::NoAnswer, context, "the camera had nothing to report", "Try again");
}

}  // namespace

Failure ExplainResult(int code, const FailureContext& context)
{
    // QVF_OK has no case here: passed by mistake, it would be reported as an unknown result code.
    switch (code) {
    // The same code covers several causes, so the order of the tests matters. The responders other
    // than the camera's command channel come first, because cameraAnswered and refusalCode are not
    // consulted for them. Only then does cameraAnswered separate silence (NoAnswer) from a refusal
    // (Refused).
    case QVF_ERR_FAILED:
        if (context.responder == Responder::DhcpServer)
            return Sentence(ExitStatus::Failed, context,
                            "the probe could not listen on the DHCP client port 68, or could not "
                            "send its request",
                            "The port is for root (or a program with the capability "
                            "CAP_NET_BIND_SERVICE): run camfinder with sudo; -v shows why");
        if (context.responder == Responder::FreeAddress)
            return Sentence(ExitStatus::Failed, context,
                            "the network of the interface the camera was found on could not be "
                            "asked who holds its addresses (the interface is down, without a "
                            "cable, or gone, or a send failed)",
                            "Check the interface, then try again; -v shows why");
        if (context.responder == Responder::TilvoService)
            return Sentence(ExitStatus::Refused, context,
                            "the camera's Tilvo service did not answer, or refused the request",
                            "Check that this camera offers the Tilvo service, then try again");
        // Every camera camfinder names has answered this run's search.
        if (!context.cameraAnswered)
            return Sentence(ExitStatus::NoAnswer, context,
                            "the camera answered the search but not this request",
                            "It answers discovery but not commands: it may be restarting or "
                            "busy, or take no requests addressed to it. Try again in a minute, "
                            "or restart the camera");
        // A refusal code of 0 means that none was given, and the bracket is left out. With 7 the
        // text reads "the camera did not carry out the request (refusal code 7)".
        return Sentence(ExitStatus::Refused, context,
                        "the camera did not carry out the request" +
                            (context.refusalCode != 0
                                 ? " (refusal code " + std::to_string(context.refusalCode) + ")"
                                 : std::string()),
                        "Check the values given and that the camera supports the command ("
                        "'camfinder commands " +
                            context.cameraArgument + "' lists what it supports)");
    case QVF_ERR_AUTH:
        return Sentence(ExitStatus::BadCredentials, context,
                        "the camera did not accept the user name and password",
                        CredentialAdvice(context));
    // Ends in the same exit status as a plain wrong password. Only the text differs: it puts the
    // warning about further attempts before the usual credential advice.
    case QVF_ERR_AUTH_LOCKED:
        return Sentence(ExitStatus::BadCredentials, context,
                        "the camera has locked itself after too many wrong passwords and takes "
                        "none now (error code 4)",
                        "Nothing more was sent. Wait, or restart the camera, before the next "
                        "attempt; each wrong one counts again. " + CredentialAdvice(context));
    case QVF_ERR_NOTHING:
        return NothingToReport(context);
    case QVF_ERR_NULL_POINTER:
        return Sentence(ExitStatus::Failed, context,
                        "the library was handed a null pointer (result code -3)",
                        "This is a fault in camfinder; please report it");
    // Both codes share one sentence; the number in it shows which of them came.
    case QVF_ERR_TOO_SMALL:
    case QVF_ERR_CAP_TOO_SMALL:
        return Sentence(ExitStatus::Failed, context,
                        "the library needed a larger buffer than camfinder gave it (result code " +
                            std::to_string(code) + ")",
                        "This is a fault in camfinder; please report it");
    default:
        return Sentence(ExitStatus::Failed, context,
                        "the library gave the unknown result code " + std::to_string(code),
                        "Check that camfinder and the library come from the same version");
    }
}
