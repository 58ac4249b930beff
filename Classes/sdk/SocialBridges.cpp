/*
 * Hands out one bridge object per service and holds the operations that print, while the empty
 * ones stay in the header. Each accessor keeps its bridge in a function-local static, built on the
 * first call and alive until the program ends, so callers share it and must not delete it.
 */
#include "sdk/SocialBridges.h"

#include <cstdio>

namespace VELD {

_facebook* _facebook::sharedInst() {
    static _facebook bridge;
    return &bridge;
}

Admob* Admob::shardinstance() {
    static Admob bridge;
    return &bridge;
}

// With "a", "b", "c" and true this prints "a b c 1" and a trailing space.
void Admob::pingWithConversionId(const char* a, const char* b, const char* c, bool flag) {
    printf("%s %s %s %i \n", a, b, c, flag ? 1 : 0);
}

SDKCpi* SDKCpi::sharedInst() {
    static SDKCpi bridge;
    return &bridge;
}

SDKFacebook* SDKFacebook::sharedInst() {
    static SDKFacebook bridge;
    return &bridge;
}

// The flag is ignored, and no newline is written, so later output continues on the same line.
void SDKFacebook::publishinstall(const char* text, bool) {
    printf("test passed!%s", text);
}

SDKImadTracker* SDKImadTracker::shardinstance() {
    static SDKImadTracker bridge;
    return &bridge;
}

void SDKImadTracker::startSession() {
    printf("start session\n");
}

void SDKImadTracker::endSession() {
    printf("end session\n");
}

SDKPartyTrack* SDKPartyTrack::shardinstance() {
    static SDKPartyTrack bridge;
    return &bridge;
}

void SDKPartyTrack::partytrack_send(int event, const char* name) {
    printf("%i %s\n", event, name);
}

SDKTalkingData* SDKTalkingData::sharedInst() {
    static SDKTalkingData bridge;
    return &bridge;
}

} // namespace VELD
