#pragma once
// Reads the clipboard (the CLIPBOARD selection) that another program owns, on
// an X connection and a thread of its own: the caller never waits on the
// owner, each read ends by its deadline whether the owner answered or not,
// and a transfer in pieces (INCR) is joined. Never ask while this process owns
// the clipboard: it answers on the main thread, through Qt.

#include <QByteArray>
#include <QDeadlineTimer>
#include <QFuture>
#include <QStringList>
#include <optional>

namespace Parvelle::X11 {

class SelectionReader {
public:
    // The reader of the X display; nullptr without one.
    static SelectionReader* shared();

    struct Targets {
        enum class Outcome {
            offered,  // the owner listed `names`
            noOwner,  // nobody owns the clipboard
            failed,   // the owner refused or did not answer by the deadline
        };
        Outcome outcome = Outcome::noOwner;
        QStringList names;  // the target names, in the owner's order
    };

    // The targets (types) the owner offers.
    QFuture<Targets> targets(QDeadlineTimer deadline);
    // The data of one target as the owner sends it; nullopt when the owner
    // refused, sent something that is not bytes, or had not finished by the deadline.
    QFuture<std::optional<QByteArray>> fetch(const QString& target, QDeadlineTimer deadline);

private:
    SelectionReader() = default;
};

}  // namespace Parvelle::X11
