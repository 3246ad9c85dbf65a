/*
 * Maps a type filter to the file extensions it covers, each paired with the probe function that
 * reads such files.
 */
#include "ProbeDispatch.h"

#include "Probes.h"

namespace kw {

const QList<MaskProbe>& MasksOf(TypeFilter filter) {
    // The lists are static because the function returns references: they are built on the first
    // call and stay valid for later callers.
    static const QList<MaskProbe> wav = {{".wav", &ProbeWav}};
    static const QList<MaskProbe> mp3 = {{".mp3", &ProbeMpeg}};
    static const QList<MaskProbe> ogg = {{".ogg", &ProbeOgg}};
    static const QList<MaskProbe> mpc = {{".mpc", &ProbeMpc}};
    static const QList<MaskProbe> lossless = {{".flac", &ProbeFlac},
                                              {".wv", &ProbeWavpack},
                                              {".ape", &ProbeApe},
                                              {".tak", &ProbeTak},
                                              {".tta", &ProbeTta}};
    switch (filter) {
        case TypeFilter::Wav:
            return wav;
        case TypeFilter::Mp3:
            return mp3;
        case TypeFilter::Ogg:
            return ogg;
        case TypeFilter::Mpc:
            return mpc;
        case TypeFilter::Lossless:
            return lossless;
    }
    // Each enumerator returns above, so only a value cast from outside the enumeration gets here.
    return wav;
}

}  // namespace kw
