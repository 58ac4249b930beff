// How a drawn colour is combined with what is already there: the source and destination factors
// of the GL blend equation, as their GL values (kept here so that no GL header is needed).
#pragma once

namespace engine {

struct BlendFunc {
    static constexpr unsigned kZero = 0;
    static constexpr unsigned kOne = 1;
    static constexpr unsigned kSrcAlpha = 0x0302;
    static constexpr unsigned kOneMinusSrcAlpha = 0x0303;

    unsigned src = kOne;
    unsigned dst = kOneMinusSrcAlpha;

    // Colours add up (glows, fire).
    static BlendFunc additive() { return {kSrcAlpha, kOne}; }
    // Ordinary transparency, for colours whose alpha is premultiplied or not.
    static BlendFunc alphaPremultiplied() { return {kOne, kOneMinusSrcAlpha}; }
    static BlendFunc alphaNonPremultiplied() { return {kSrcAlpha, kOneMinusSrcAlpha}; }

    bool operator==(const BlendFunc& o) const { return src == o.src && dst == o.dst; }
    bool operator!=(const BlendFunc& o) const { return !(*this == o); }
};

} // namespace engine
