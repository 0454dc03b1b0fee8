#pragma once
// The boxed check list of a rewrite's result page: each fact and each name of
// the draft marked kept or missing, the length band, the block structure and
// the maximum clean. Every verdict is the best candidate's check; the box
// computes none of its own.

#include <string>
#include <vector>

#include <QWidget>

#include "VoiceRuntime/VoiceRewrite.h"

namespace Parvelle {

class VoiceCheckList : public QWidget {
    Q_OBJECT
public:
    explicit VoiceCheckList(const VoiceRuntime::RewriteResult& result, QWidget* parent = nullptr);

    // The structure sentence of a check: kept (and what was kept) or changed.
    static QString structureLine(const VoiceEngine::VoiceCheck& check);
    // The band sentence: the two word counts and the fixed band 0.5 to 1.5.
    static QString bandLine(const VoiceEngine::VoiceCheck& check);

protected:
    void paintEvent(QPaintEvent*) override;

private:
    QWidget* group(const QString& heading, const std::vector<std::string>& items,
                   const std::vector<std::string>& missing, const QString& empty);
};

}  // namespace Parvelle
