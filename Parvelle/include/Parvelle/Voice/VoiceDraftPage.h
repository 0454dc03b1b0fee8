#pragma once
// The Voice window's page for a feature that is ready: the draft box bound to
// the coordinator's draft, "Rewrite" (enabled while the draft holds more than
// white space) and the privacy line.

#include <string>

#include <QWidget>

namespace Parvelle {

class ParvelleButton;
namespace VoiceBlocks {
class DraftBox;
}

class VoiceDraftPage : public QWidget {
    Q_OBJECT
public:
    VoiceDraftPage(const std::string& draft, bool canRewrite, QWidget* parent = nullptr);

    // The coordinator's draft changed (shown unless it is what the box holds).
    void setDraft(const std::string& draft);
    void setCanRewrite(bool canRewrite);

    VoiceBlocks::DraftBox* draftBox() const { return box_; }
    ParvelleButton* rewriteButton() const { return rewrite_; }

signals:
    // Every edit of the user, as the whole draft.
    void draftEdited(const std::string& draft);
    void rewriteRequested();

private:
    VoiceBlocks::DraftBox* box_;
    ParvelleButton* rewrite_;
};

}  // namespace Parvelle
