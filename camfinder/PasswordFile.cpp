// Random passwords and the file they go to.
#include "PasswordFile.h"

#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "Csv.h"
#include "ExitStatus.h"

namespace {

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
// sizeof counts the closing NUL, so this is 63 - 1 = 62. As 256 % 62 is 8, RandomPassword takes
// bytes 0 to 247, four for each character, and drops the last eight.
constexpr unsigned kAlphabetSize = sizeof kAlphabet - 1;

}  // namespace

Secret RandomPassword()
{
    GuardSecrets();
    std::string password;
    unsigned char bytes[64];
    // Dropped bytes or a short read just mean another round; the length is checked per byte too,
    // so it is never exceeded.
    while (password.size() < kRandomPasswordLength) {
        const ssize_t got = getrandom(bytes, sizeof bytes, 0);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            throw Failure(ExitStatus::Failed, std::string("no random numbers from the system: ") +
                                                  std::strerror(errno));
        // Bytes past the last whole multiple of the alphabet would favour its start.
        for (ssize_t i = 0; i < got && password.size() < kRandomPasswordLength; ++i)
            if (bytes[i] < 256 - 256 % kAlphabetSize)
                password += kAlphabet[bytes[i] % kAlphabetSize];
    }
    // explicit_bzero, because a plain memset of a buffer not read again may be optimised away.
    explicit_bzero(bytes, sizeof bytes);
    return Secret(std::move(password));
}

void CheckPasswordFileIsNew(const std::string& path)
{
    struct stat existing;
    // lstat does not follow links, so a dangling link counts as existing too. This is the early
    // answer; O_EXCL in WritePasswordFile decides.
    if (lstat(path.c_str(), &existing) == 0)
        throw UsageError(path + " exists already; the new passwords go only to a new file, so "
                                "that no other file is overwritten and no other user can read "
                                "them. Nothing was sent");
}

void WritePasswordFile(const std::string& path, const std::vector<CameraPassword>& cameras)
{
    // O_EXCL: never through a file or a link that someone else put there.
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0)
        throw Failure(errno == EEXIST ? ExitStatus::Usage : ExitStatus::Failed,
                      "cannot create the password file " + path + ": " + std::strerror(errno) +
                          ". Nothing was sent");
    std::string lines = "hardwareAddress,name,address,user,password\n";
    // Room made once, so that no copy of a password is left behind in freed memory.
    lines.reserve(lines.size() + cameras.size() * 256);
    for (const CameraPassword& camera : cameras)
        lines += CsvText(camera.mac) + "," + CsvText(camera.name) + "," + CsvText(camera.address) +
                 "," + CsvText(camera.user) + "," + CsvText(camera.password->Text()) + "\n";
    // Moved rather than copied, so the text has one owner from here on.
    const Secret whole(std::move(lines));
    size_t written = 0;
    // write may take only part of the text, so it continues from `written`; an interrupted call is
    // simply repeated.
    while (written < whole.Text().size()) {
        const ssize_t n =
            write(fd, whole.Text().data() + written, whole.Text().size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += static_cast<size_t>(n);
    }
    const bool kept = written == whole.Text().size() && fsync(fd) == 0;
    // Saved before close and unlink, which can overwrite errno.
    const int error = errno;
    close(fd);
    if (!kept) {
        // Half a list must not pass for a whole one, and a leftover file would make the next
        // attempt fail as existing already.
        unlink(path.c_str());
        throw Failure(ExitStatus::Failed, "cannot write the password file " + path + ": " +
                                              std::strerror(error) + ". Nothing was sent");
    }
}
