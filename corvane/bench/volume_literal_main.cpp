// The straightforward renderer as a whole program, to time against
// `corvane --open IN --select 0,0 --config CONFIG --render NX,NY,NZ --save OUT`
// from outside: the same steps, the render done by the reference the tests
// keep (tests/core/volume_reference.h), on one thread.
//
//   corvane_volume_literal IN.bmp CONFIG OUT.bmp [NX NY NZ]

#include "core/volume_reference.h"

#include "store/CCorvaneDoc.h"
#include "store/FileByteStream.h"

#include <cstdio>
#include <cstdlib>
#include <exception>

int main(int argc, char** argv) {
    if (argc != 4 && argc != 7) {
        std::fprintf(stderr, "usage: %s IN.bmp CONFIG OUT.bmp [NX NY NZ]\n", argv[0]);
        return 2;
    }
    try {
        CCorvaneDoc doc;
        FileByteStream in = FileByteStream::OpenRead(argv[1]);
        if (!doc.LoadImage(in) || !doc.OpenConfiguration(argv[2])) {
            return 1;
        }
        doc.ExtractSelection(0, 0);
        const int nx = argc == 7 ? std::atoi(argv[4]) : 350;
        const int ny = argc == 7 ? std::atoi(argv[5]) : 350;
        const int nz = argc == 7 ? std::atoi(argv[6]) : 350;
        RenderVolumeReference(doc, nx, ny, nz);
        return doc.SaveImage(argv[3]) ? 0 : 1;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
}
