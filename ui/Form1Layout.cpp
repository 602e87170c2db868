// The window's controls, built from the layout table (LayoutTable.h: places, captions,
// containers, tab order, the names a screen reader reads), and their fonts and colours.
#include <QApplication>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QIcon>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>
#include <functional>
#include <string_view>
#include <type_traits>
#include <vector>

#include "Form1.h"
#include "FormatRules.h"
#include "LayoutTable.h"
#include "PathBox.h"
#include "RunTime.h"
#include "UpDown.h"

namespace angoka {
namespace {

QString Text(std::u16string_view text) {
    return QString::fromUtf16(text.data(), static_cast<qsizetype>(text.size()));
}

QRect Twips(int left, int top, int width, int height) {
    return QRect(left / kTwipsPerPixel, top / kTwipsPerPixel, width / kTwipsPerPixel,
                 height / kTwipsPerPixel);
}

QRect Twips(const LayoutControl& control) {
    return Twips(control.left, control.top, control.width, control.height);
}

const LayoutControl& Entry(std::string_view name) {
    const LayoutControl* control = FindLayoutControl(name);
    Q_ASSERT(control);
    return *control;
}

QString Name(std::string_view name) {
    return QString::fromLatin1(name.data(), static_cast<qsizetype>(name.size()));
}

// A control of the layout table: made in its container (the form or a frame made before it),
// named, placed and captioned as the table says. `args` are the widget's own, before its parent.
template <class Widget, class... Args>
Widget* Place(QWidget* form, const char* name, Args&&... args) {
    const LayoutControl& control = Entry(name);
    QWidget* container =
        control.container == "Form1" ? form : form->findChild<QWidget*>(Name(control.container));
    Q_ASSERT(container);
    auto* widget = new Widget(std::forward<Args>(args)..., container);
    widget->setObjectName(Name(control.name));
    widget->setGeometry(Twips(control));
    if constexpr (std::is_base_of_v<QGroupBox, Widget>) {
        widget->setTitle(Text(control.caption));
    } else if constexpr (std::is_base_of_v<QLabel, Widget> || std::is_base_of_v<QAbstractButton, Widget>) {
        widget->setText(Text(control.caption));
    }
    return widget;
}

bool TakesFocus(ControlKind kind) {
    switch (kind) {
        case ControlKind::TextBox:
        case ControlKind::PasswordBox:
        case ControlKind::Button:
        case ControlKind::Option:
        case ControlKind::UpDown:
            return true;
        case ControlKind::Frame:
        case ControlKind::Label:
        case ControlKind::Progress:
            break;
    }
    return false;
}

// Frames with their caption on the frame line, and the password box showing "*" for every
// character at once.
constexpr char kStyleSheet[] = R"(
QGroupBox { border: 1px solid palette(mid); border-radius: 2px; margin-top: 6px; }
QGroupBox::title { subcontrol-origin: margin; subcontrol-position: top left; left: 5px; padding: 0px 1px; }
QLineEdit#Text2 { lineedit-password-character: 42; lineedit-password-mask-delay: 0; }
)";

}  // namespace

QFont Form1Font() {
    QFont font;
    QStringList families;
    for (const std::u16string_view family : kFormFontFamilies) families << Text(family);
    font.setFamilies(families);
    font.setPointSize(kFormFontPoints);
    font.setWeight(QFont::Normal);
    font.setStyleHint(QFont::SansSerif);
    return font;
}

namespace {

// A caption wider than its label (the window's font is wider than the one it was laid out
// for) is narrowed just enough to fit, rather than cut off.
void FitCaption(QLabel* label) {
    QFont font = label->font();
    for (int stretch = 100; stretch >= 75; stretch -= 1) {
        font.setStretch(stretch);
        if (QFontMetrics(font).horizontalAdvance(label->text()) <= label->width()) break;
    }
    if (font.stretch() != 100) label->setFont(font);
}

void SetColour(QWidget* widget, QPalette::ColorRole role, const QColor& colour) {
    QPalette palette = widget->palette();
    palette.setColor(role, colour);
    widget->setPalette(palette);
}

// Blue on a light background; a lighter blue where the background is dark, so that the link
// stays as easy to read as on white.
QColor LinkColour(const QColor& background) {
    return background.lightness() < 128 ? QColor(110, 160, 255) : QColor(0, 0, 255);
}

}  // namespace

QIcon Form1Icon() {
    // The padlock the desktop shows for the program, compiled in from data/icons: each size
    // is drawn for itself, so the title bar and the task bar stay sharp at any scale.
    QIcon icon;
    for (const QFileInfo& file : QDir(QStringLiteral(":/icons")).entryInfoList(QDir::Files))
        icon.addFile(file.filePath());
    return icon;
}

void Form1::BuildLayout() {
    setObjectName(QStringLiteral("Form1"));
    setWindowTitle(QString::fromUtf16(kAppTitle));
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    setFixedSize(Twips(0, 0, kFormWidth, kFormHeight).size());
    setWindowIcon(Form1Icon());
    setFont(Form1Font());

    BuildEncryptPane();
    BuildBmpPane();
    Command4 = Place<QPushButton>(this, "Command4");
    Label9 = Place<QLabel>(this, "Label9");
    // Progress of a run and its cancel button, hidden while idle.
    RunProgress = Place<QProgressBar>(this, "RunProgress");
    RunProgress->setRange(0, 1000);
    RunProgress->setValue(0);
    RunProgress->hide();
    RunCancel = Place<QPushButton>(this, "RunCancel");
    RunCancel->hide();

    StyleControls();
    // Tab order: the controls that take the focus, by their place in the designer's order.
    std::vector<const LayoutControl*> tabOrder;
    for (const LayoutControl& control : LayoutControls()) {
        if (control.tab >= 0 && TakesFocus(control.kind)) tabOrder.push_back(&control);
    }
    std::sort(tabOrder.begin(), tabOrder.end(), [](auto* a, auto* b) { return a->tab < b->tab; });
    for (std::size_t i = 1; i < tabOrder.size(); ++i) {
        setTabOrder(findChild<QWidget*>(Name(tabOrder[i - 1]->name)),
                    findChild<QWidget*>(Name(tabOrder[i]->name)));
    }
    Command2->setFocus(Qt::OtherFocusReason);
}

// Frame2, the encrypt/decrypt pane, and Frame1, its settings.
void Form1::BuildEncryptPane() {
    Frame2 = Place<QGroupBox>(this, "Frame2");
    Label1 = Place<QLabel>(this, "Label1");
    Text1[0] = Place<PathBox>(this, "Text1_0");
    Command1[0] = Place<QPushButton>(this, "Command1_0");
    Label2 = Place<QLabel>(this, "Label2");
    Text1[1] = Place<PathBox>(this, "Text1_1");
    Command1[1] = Place<QPushButton>(this, "Command1_1");
    Frame1 = Place<QGroupBox>(this, "Frame1");
    Command2 = Place<QPushButton>(this, "Command2");

    Label3 = Place<QLabel>(this, "Label3");
    Text2 = Place<QLineEdit>(this, "Text2");
    Label4 = Place<QLabel>(this, "Label4");
    Label5 = Place<QLabel>(this, "Label5");
    UD = Place<UpDown>(this, "UD", kMinInKey, kMaxInKey, kDefaultInKey);
    Option1 = Place<QRadioButton>(this, "Option1");
    Label6 = Place<QLabel>(this, "Label6");
    Label7 = Place<QLabel>(this, "Label7");
    UD2 = Place<UpDown>(this, "UD2", kMinRounds, kMaxRounds, kDefaultRounds);
    Option2 = Place<QRadioButton>(this, "Option2");
    Option1->setChecked(true);
    Text2->setEchoMode(QLineEdit::Password);
}

// Frame3, the BMP pane, and Frame4, its mode.
void Form1::BuildBmpPane() {
    Frame3 = Place<QGroupBox>(this, "Frame3");
    Label8 = Place<QLabel>(this, "Label8");
    Text1[2] = Place<PathBox>(this, "Text1_2");
    Command1[2] = Place<QPushButton>(this, "Command1_2");
    Frame4 = Place<QGroupBox>(this, "Frame4");
    Command3 = Place<QPushButton>(this, "Command3");

    Option3 = Place<QRadioButton>(this, "Option3");
    Option4 = Place<QRadioButton>(this, "Option4");
    Option3->setChecked(true);
}

// What the controls look like beyond their places: the frames' style, the echo labels, the
// link, the names for screen readers, captions that fit.
void Form1::StyleControls() {
    setStyleSheet(QString::fromLatin1(kStyleSheet));
    for (QLabel* echo : {Label5, Label7}) echo->setAutoFillBackground(true);
    QFont link = font();
    link.setBold(true);
    link.setItalic(true);
    link.setUnderline(true);
    Label9->setFont(link);
    Label9->setCursor(Qt::PointingHandCursor);
    ApplyColours();
    NameForScreenReaders();
    for (QLabel* label : {Label1, Label2, Label3, Label4, Label5, Label6, Label7, Label8, Label9}) {
        label->setFocusPolicy(Qt::NoFocus);
        FitCaption(label);
    }
}

void Form1::FollowPalette() {
    // Qt tells the window of a new scheme and the window passes it on, but not to controls
    // under a style sheet (all of ours): each takes it again from its container here,
    // containers first.
    const std::function<void(QObject*)> follow = [&follow](QObject* container) {
        for (QObject* child : container->children()) {
            if (!child->isWidgetType() || static_cast<QWidget*>(child)->isWindow()) continue;
            QEvent changed(QEvent::ApplicationPaletteChange);
            QCoreApplication::sendEvent(child, &changed);
            follow(child);
        }
    };
    follow(this);
}

void Form1::ApplyColours() {
    // The echo labels are white whatever the scheme, so their text stays black.
    for (QLabel* echo : {Label5, Label7}) {
        SetColour(echo, QPalette::Window, Qt::white);
        SetColour(echo, QPalette::WindowText, Qt::black);
    }
    SetColour(Label9, QPalette::WindowText, LinkColour(palette().color(QPalette::Window)));
}

// What a screen reader says for each control: which path a box holds, what a button does.
void Form1::NameForScreenReaders() {
    for (const LayoutControl& control : LayoutControls()) {
        if (control.accessibleName.empty()) continue;
        findChild<QWidget*>(Name(control.name))->setAccessibleName(Text(control.accessibleName));
    }
}

}  // namespace angoka
