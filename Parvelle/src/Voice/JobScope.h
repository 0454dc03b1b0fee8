#pragma once
// Marks an import or a profile build of the coordinator as running for as
// long as it lives. "Forget my voice" starts a new generation: a job of an
// earlier one no longer counts, and its end changes nothing.

#include <cstdint>

#include <QPointer>

#include "Parvelle/Voice/VoiceCoordinator.h"

namespace Parvelle {

class VoiceCoordinator::JobScope {
public:
    explicit JobScope(VoiceCoordinator& voice) : m_voice(&voice), m_generation(voice.m_generation) {
        if (voice.m_jobs++ == 0) emit voice.busyChanged();
    }
    ~JobScope() {
        if (!m_voice || m_voice->m_generation != m_generation) return;
        if (--m_voice->m_jobs == 0) emit m_voice->busyChanged();
    }
    JobScope(const JobScope&) = delete;
    JobScope& operator=(const JobScope&) = delete;

private:
    QPointer<VoiceCoordinator> m_voice;
    std::uint64_t m_generation;
};

}  // namespace Parvelle
