/* A plain C program against the installed library: it must compile with
 * the public header alone and link with -lqvffinder. */
#include <QVFLANFinderLib.h>
#include <stdio.h>

int main(void)
{
    QVFFinderHandle finder = QVFCreateFinder();
    _QVFCamInfo info;
    uint32_t size = sizeof info;
    int ok = finder != NULL && QVFGetCameraNum(finder) == 0 &&
             QVFGetCameraInfoL(finder, 0, &info.header, &size) == QVF_ERR_FAILED &&
             sizeof(_QVFCamInfo) == 376 && sizeof(_QVFFinderResult) == 12;
    QVFDestroyFinder(finder);
    printf("%s\n", ok ? "consumer ok" : "consumer FAILED");
    return ok ? 0 : 1;
}
