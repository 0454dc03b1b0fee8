#pragma once
// What the application model needs of the Voice window's owner: whether the
// window is on screen, and bringing it forward (created on first use).

namespace Parvelle {

class VoiceWindowPresenting {
public:
    virtual ~VoiceWindowPresenting() = default;
    // False when the window has not been created or is not visible.
    virtual bool isVoiceWindowVisible() const = 0;
    virtual void presentVoiceWindow() = 0;
};

}  // namespace Parvelle
