/*
 * Drives the message boxes of MsgError, MsgInfo and MsgConfirm through real modal runs, and checks
 * what the user would see and what each answer returns. Before each call a test arms AnswerBox.
 * AnswerBox waits on a timer for the modal TFMessage, records its title, text, buttons, icon and
 * geometry into a TSeen, then answers by click, key or close. That ends the modal call, and the
 * test compares the returned code and the record. Every test starts from the Italian texts, and a
 * shown owner window gives the boxes a place to sit.
 */
#include "lang/RSLng.h"
#include "lang/RSMsg.h"
#include "platform/Error.h"
#include "tests/Captions.h"
#include "tests/DefaultTexts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardPaths>
#include <QStyle>
#include <QTest>
#include <QTimer>

using namespace Qt::StringLiterals;

namespace
{

enum class TKind { Error, Info, Confirm };
enum class TAnswer { Ok, No, Escape, CloseBox, Enter };

// What the user saw in the box, noted while it was on the screen.
struct TSeen {
    // Set only once every named child of the box was found, so a test can tell a box that never
    // came up from one that did.
    bool shown = false;
    QString title;
    QString text;
    QString okText;
    QString cancelText;
    bool okVisible = false;
    bool cancelVisible = false;
    QPoint pos; // of the window frame
    QSize size;
    QPoint okPos;
    QPoint cancelPos;
    QPoint imagePos;
    int bottomWidth = 0;
    QImage icon;
    // True when the label needs no more height at its own width than at a very large one, that is,
    // the text was not wrapped onto extra lines.
    bool textFitsUnwrapped = false;
};

// Answers the next box as a user would, once it is up, after noting what it shows.
void AnswerBox(TSeen *seen, TAnswer answer, int attempts = 200)
{
    // The first call runs on the next turn of the event loop, which is inside the modal loop of
    // the box under test. Each later retry waits 10 ms, so the box has 200 retries, about 2 s, to
    // appear before the attempts stop.
    QTimer::singleShot(attempts == 200 ? 0 : 10, qApp, [seen, answer, attempts] {
        // qobject_cast gives null for any other modal widget, which counts as the box not being up
        // yet.
        auto *box = qobject_cast<TFMessage *>(qApp->activeModalWidget());
        if (!box) {
            if (attempts > 0)
                AnswerBox(seen, answer, attempts - 1);
            return;
        }
        auto *label = box->findChild<QLabel *>(u"LblMessage"_s);
        auto *image = box->findChild<QLabel *>(u"ImgMessage"_s);
        auto *ok = box->findChild<QPushButton *>(u"BtnOk"_s);
        auto *cancel = box->findChild<QPushButton *>(u"BtnCancel"_s);
        auto *bottom = box->findChild<QWidget *>(u"PnlBottom"_s);
        if (!label || !image || !ok || !cancel || !bottom)
            return;
        seen->shown = true;
        seen->title = box->windowTitle();
        seen->text = label->text();
        seen->okText = ok->text();
        seen->cancelText = cancel->text();
        seen->okVisible = ok->isVisible();
        seen->cancelVisible = cancel->isVisible();
        seen->pos = box->pos();
        seen->size = box->size();
        seen->okPos = ok->pos();
        seen->cancelPos = cancel->pos();
        seen->imagePos = image->pos();
        seen->bottomWidth = bottom->width();
        // The pixmap becomes a QImage so the test can compare it pixel by pixel with the style's
        // icon.
        seen->icon = image->pixmap().toImage();
        seen->textFitsUnwrapped =
            label->heightForWidth(label->width()) == label->heightForWidth(100000);
        switch (answer) {
        case TAnswer::Ok:
            QTest::mouseClick(ok, Qt::LeftButton);
            break;
        case TAnswer::No:
            QTest::mouseClick(cancel, Qt::LeftButton);
            break;
        case TAnswer::Escape:
            QTest::keyClick(box, Qt::Key_Escape);
            break;
        case TAnswer::CloseBox:
            box->close();
            break;
        case TAnswer::Enter:
            // Enter goes to the focused widget when there is one, so the result shows which button
            // the box focuses by default.
            QTest::keyClick(box->focusWidget() ? box->focusWidget() : box, Qt::Key_Return);
            break;
        }
    });
}

// Picks the function for the kind; safe reaches only MsgConfirm, and -1 comes back only for a
// value outside the enum.
int Show(TKind kind, QWidget *owner, const QString &text, const QStringList &args, int safe = mrNo)
{
    switch (kind) {
    case TKind::Error:
        return MsgError(owner, text, args);
    case TKind::Info:
        return MsgInfo(owner, text, args);
    case TKind::Confirm:
        return MsgConfirm(owner, text, args, safe);
    }
    return -1;
}

int LineWidth(const QString &line)
{
    // Measures with the font QApplication assigns to QLabel widgets, so the width matches a label
    // that sets no font of its own.
    return QFontMetrics(QApplication::font("QLabel")).horizontalAdvance(line);
}

} // namespace

// Registers the enums with the meta-type system so they can be data columns read back by QFETCH.
Q_DECLARE_METATYPE(TKind)
Q_DECLARE_METATYPE(TAnswer)

class TstRsMsg : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void answers_data();
    void answers();
    void followsLanguage();
    void formatErrorShowsNothing();
    void twoLineCodeMessage();
    void longLineGrows();
    void placement_data();
    void placement();

private:
    QWidget *Owner() { return &m_owner; }

    // The window every test but placement hands to the boxes as owner; it lives as long as the
    // test object.
    QWidget m_owner;
};

void TstRsMsg::initTestCase()
{
    // Test mode sends QStandardPaths to test-only locations, so anything the code stores there
    // stays apart from the user's files.
    QStandardPaths::setTestModeEnabled(true);
    m_owner.setGeometry(120, 90, 640, 480);
    // The owner is shown and exposed before any box opens, so its screen position is settled when
    // a box is placed over it.
    m_owner.show();
    QVERIFY(QTest::qWaitForWindowExposed(&m_owner));
}

void TstRsMsg::init()
{
    // init runs before every test function, so the texts that followsLanguage changes are loaded
    // afresh for the next test.
    LoadItalianTexts();
}

void TstRsMsg::answers_data()
{
    QTest::addColumn<TKind>("kind");
    QTest::addColumn<TAnswer>("answer");
    QTest::addColumn<int>("result");
    QTest::addColumn<int>("safe"); // of a question

    // Escape and the close box give mrCancel for every kind, and Enter gives mrOk on a
    // single-button box; for a question, safe decides whether Enter yields mrYes or mrNo.
    QTest::newRow("error ok") << TKind::Error << TAnswer::Ok << mrOk << mrNo;
    QTest::newRow("error escape") << TKind::Error << TAnswer::Escape << mrCancel << mrNo;
    QTest::newRow("error close box") << TKind::Error << TAnswer::CloseBox << mrCancel << mrNo;
    QTest::newRow("error enter") << TKind::Error << TAnswer::Enter << mrOk << mrNo;
    QTest::newRow("info ok") << TKind::Info << TAnswer::Ok << mrOk << mrNo;
    QTest::newRow("info close box") << TKind::Info << TAnswer::CloseBox << mrCancel << mrNo;
    QTest::newRow("confirm yes") << TKind::Confirm << TAnswer::Ok << mrYes << mrNo;
    QTest::newRow("confirm no") << TKind::Confirm << TAnswer::No << mrNo << mrNo;
    QTest::newRow("confirm escape") << TKind::Confirm << TAnswer::Escape << mrCancel << mrNo;
    QTest::newRow("confirm close box") << TKind::Confirm << TAnswer::CloseBox << mrCancel << mrNo;
    // Enter gives the answer that loses nothing: No unless No would drop the user's changes.
    QTest::newRow("confirm enter") << TKind::Confirm << TAnswer::Enter << mrNo << mrNo;
    QTest::newRow("confirm enter, yes is safe")
        << TKind::Confirm << TAnswer::Enter << mrYes << mrYes;
    QTest::newRow("confirm yes, yes is safe") << TKind::Confirm << TAnswer::Ok << mrYes << mrYes;
    QTest::newRow("confirm no, yes is safe") << TKind::Confirm << TAnswer::No << mrNo << mrYes;
}

void TstRsMsg::answers()
{
    QFETCH(TKind, kind);
    QFETCH(TAnswer, answer);
    QFETCH(int, result);
    QFETCH(int, safe);

    TSeen seen;
    AnswerBox(&seen, answer);
    // The %s in the text is filled from args, so the box must show "Tornio 1" in place of the
    // marker.
    QCOMPARE(Show(kind, Owner(), u"Vuoi cancellare \"%s\" ?"_s, {u"Tornio 1"_s}, safe), result);
    QVERIFY(seen.shown);
    QCOMPARE(seen.text, u"Vuoi cancellare \"Tornio 1\" ?"_s);

    // Ordered as the enum, so the kind's index picks its icon.
    static const QStyle::StandardPixmap icons[] = {QStyle::SP_MessageBoxCritical,
                                                   QStyle::SP_MessageBoxInformation,
                                                   QStyle::SP_MessageBoxQuestion};
    // The enum order Error, Info, Confirm gives indexes 0, 1 and 2. These pick the icon and the
    // title text ids 1201 to 1203.
    const auto k = static_cast<int>(kind);
    CompareCaptions({{seen.title, 1201 + k}}); // error, information, confirmation
    QVERIFY(!seen.icon.isNull());
    QCOMPARE(seen.icon, qApp->style()->standardIcon(icons[k]).pixmap(32, 32).toImage());
    QCOMPARE(seen.imagePos, QPoint(8, 8));

    const int p = seen.bottomWidth;
    // The bottom panel spans the whole box, so p is also the box width.
    QCOMPARE(p, seen.size.width());
    QVERIFY(seen.okVisible);
    QCOMPARE(seen.okPos.y(), 8);
    if (kind == TKind::Confirm) {
        // A question shows its own captions, ids 1206 and 1207, on the two buttons.
        CompareCaptions({{seen.okText, 1206}, {seen.cancelText, 1207}});
        QVERIFY(seen.cancelVisible);
        // The two buttons sit on the middles of the first and third quarter.
        QCOMPARE(seen.okPos.x(), p / 4 - 75 / 2);
        // With p = 400 this puts Ok at x = 100 - 37 = 63 and No at x = 300 - 37 = 263, both at y =
        // 8.
        QCOMPARE(seen.cancelPos, QPoint((p / 4) * 3 - 75 / 2, 8));
    } else {
        CompareCaptions({{seen.okText, 1204}});
        QVERIFY(!seen.cancelVisible);
        // A single button is centred: with p = 300, x = (300 - 75) / 2 = 112.
        QCOMPARE(seen.okPos.x(), (p - 75) / 2);
    }
}

void TstRsMsg::followsLanguage()
{
    // Texts are read when the box is shown, so a language switch shows in the next box.
    SetLngText(1203, u"Confirm"_s);
    SetLngText(1206, u"&Yes"_s);
    SetLngText(1207, u"&No way"_s);
    TSeen seen;
    AnswerBox(&seen, TAnswer::No);
    QCOMPARE(MsgConfirm(Owner(), u"Overwrite?"_s), mrNo);
    QCOMPARE(seen.title, u"Confirm"_s);
    QCOMPARE(seen.okText, u"&Yes"_s);
    QCOMPARE(seen.cancelText, u"&No way"_s);

    // A text that no language supplied shows empty.
    SetLngText(1201, QString());
    SetLngText(1204, QString());
    AnswerBox(&seen, TAnswer::Ok);
    QCOMPARE(MsgError(Owner(), u"x"_s), mrOk);
    // Cleared texts reach the box as empty strings for both the title and the Ok caption.
    QCOMPARE(seen.title, QString());
    QCOMPARE(seen.okText, QString());
}

void TstRsMsg::formatErrorShowsNothing()
{
    bool shown = false;
    // The timer would close any modal box it finds and note that it did. It fires only once, on
    // the first turn of an event loop.
    QTimer::singleShot(0, qApp, [&shown] {
        if (QWidget *box = qApp->activeModalWidget()) {
            shown = true;
            box->close();
        }
    });
    // A %s with no argument and an argument with no marker both make the call throw Error, and
    // neither box becomes the active modal widget.
    QVERIFY_THROWS_EXCEPTION(Error, MsgConfirm(Owner(), u"Vuoi cancellare \"%s\" ?"_s));
    QVERIFY_THROWS_EXCEPTION(Error, MsgInfo(Owner(), u"Predisponi il CNC"_s, {u"x"_s}));
    // Lets the pending timer run now, so it can look for a box that might have been left open.
    QCoreApplication::processEvents();
    QVERIFY(!shown);
    // The box is gone with the error, not left behind among the owner's children.
    QVERIFY(Owner()->findChildren<TFMessage *>().isEmpty());
}

void TstRsMsg::twoLineCodeMessage()
{
    TSeen seen;
    AnswerBox(&seen, TAnswer::Ok);
    // The text of id 1215, filled with 300, must come out as the two lines compared below.
    QCOMPARE(MsgError(Owner(), GetLngText(1215), {u"300"_s}), mrOk);

    const QString first = u"\"300\" non è un codice valido."_s;
    const QString second = u" Valori validi da 0 a 255!"_s;
    QCOMPARE(seen.text, first + u'\n' + second);
    // The width follows the longer line plus 62 and the height stays 89, so each line is measured
    // on its own and neither wraps.
    QCOMPARE(seen.size.width(), std::max(LineWidth(first), LineWidth(second)) + 62);
    QCOMPARE(seen.size.height(), 89);
    QVERIFY(seen.textFitsUnwrapped);
}

void TstRsMsg::longLineGrows()
{
    const QString text = QString(u"Impossibile cancellare le linee richieste. "_s).repeated(4);
    TSeen seen;
    AnswerBox(&seen, TAnswer::Ok);
    QCOMPARE(MsgInfo(Owner(), text), mrOk);
    QCOMPARE(seen.text, text);
    // The text is wider than 236, so this checks that the box widens to the whole line plus 62
    // instead of wrapping it, and keeps the height at 89.
    QVERIFY(LineWidth(text) > 236);
    QCOMPARE(seen.size.width(), LineWidth(text) + 62);
    QCOMPARE(seen.size.height(), 89);
    QVERIFY(seen.textFitsUnwrapped);
}

void TstRsMsg::placement_data()
{
    QTest::addColumn<bool>("control");
    QTest::addColumn<QRect>("ownerGeometry");

    QTest::newRow("form") << false << QRect(120, 90, 640, 480);
    // A 100 by 60 form is smaller than the box, so the centring offsets come out negative and the
    // box overhangs the form's edges.
    QTest::newRow("form smaller than the box") << false << QRect(300, 200, 100, 60);
    QTest::newRow("control") << true << QRect(120, 90, 640, 480);
    // The box is not moved back when the field's lower edge is at the bottom of the screen.
    QTest::newRow("control at screen bottom") << true << QRect(500, 520, 300, 80);
}

void TstRsMsg::placement()
{
    QFETCH(bool, control);
    QFETCH(QRect, ownerGeometry);

    QWidget form;
    form.setGeometry(ownerGeometry);
    auto *edit = new QLineEdit(&form);
    // The field is 24 high and starts 28 pixels above the form's lower edge, so its bottom lies 4
    // pixels inside the form.
    edit->setGeometry(30, ownerGeometry.height() - 28, 120, 24);
    form.show();
    QVERIFY(QTest::qWaitForWindowExposed(&form));
    // A child widget as owner asks for the box under that field; the form as owner asks for the
    // box centred on it.
    QWidget *owner = control ? static_cast<QWidget *>(edit) : &form;

    TSeen seen;
    AnswerBox(&seen, TAnswer::Ok);
    QCOMPARE(MsgError(owner, u"Il file \"%s\" è già esistente."_s, {u"P1234.NC"_s}), mrOk);
    QVERIFY(seen.shown);

    // For a field, the box's top-left goes to the field's lower-left corner in screen coordinates.
    // For a form, the box is centred: a 640 by 480 form with a 400 by 89 box gives the
    // form-relative point (120, 195).
    const QPoint expected =
        control ? edit->mapToGlobal(QPoint(0, edit->height()))
                : form.mapToGlobal(QPoint((form.width() - seen.size.width()) / 2,
                                          (form.height() - seen.size.height()) / 2));
    QCOMPARE(seen.pos, expected);
}

QTEST_MAIN(TstRsMsg)
#include "tst_rsmsg.moc"
