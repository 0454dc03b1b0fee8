#pragma once
// Accessibility for tests: a situation that a test sets and changes at will
// (a grant, a Wayland session), and a count of the requests for trust.

#include "Parvelle/Platform/Accessibility.h"

namespace Parvelle {

class FakeAccessibility : public AccessibilityService {
public:
    explicit FakeAccessibility(TrustSituation situation = TrustSituation::noXTest) : m_situation(situation) {}

    TrustSituation situation() const override { return m_situation; }
    void setSituation(TrustSituation situation) { m_situation = situation; }
    bool requestTrust() override {
        ++requests;
        return isTrusted();
    }

    int requests = 0;

private:
    TrustSituation m_situation;
};

}  // namespace Parvelle
