// Draws a few Qt widgets the way a Qt program shows them (a menu with
// shortcuts, a table, a wizard page) and saves each as NAME.png with its
// text as NAME.txt in the folder given. Each is grabbed once its window is
// shown and active, with a caret that does not blink, so that it is drawn
// the same every time.
//   qt_screens FOLDER
//   qt_screens FOLDER FAMILY STYLE light|dark PREFIX
// The second form draws item views and forms instead (a table with its grid
// and row headers, a tree with a selected row, a search's results under
// their header, read-only fields in sunken frames, check boxes) in the font,
// style and palette given, each saved as PREFIX-NAME.
#include <QApplication>
#include <QCheckBox>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPalette>
#include <QPushButton>
#include <QStyleFactory>
#include <QTableWidget>
#include <QTextStream>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWindow>

#include <cstdio>
#include <cstdlib>

// Handles events until the window is shown and active (a popup menu has no
// activation of its own: until it is exposed).
static void showActive(QWidget &widget)
{
    widget.show();
    widget.activateWindow();
    const bool popup = widget.windowType() == Qt::Popup;
    const QDeadlineTimer deadline(30000);
    while (!(popup ? widget.windowHandle()->isExposed() : widget.isActiveWindow())) {
        if (deadline.hasExpired()) {
            std::fprintf(stderr, "qt_screens: %s was never shown active\n", qPrintable(widget.objectName()));
            std::exit(1);
        }
        QApplication::processEvents(QEventLoop::WaitForMoreEvents, 100);
    }
}

static void save(QWidget &widget, const QString &folder, const QString &name, const QString &truth)
{
    widget.setObjectName(name);
    showActive(widget);
    widget.grab().save(folder + "/" + name + ".png");
    QFile file(folder + "/" + name + ".txt");
    file.open(QIODevice::WriteOnly);
    QTextStream(&file) << truth;
    widget.hide();
}

static QPalette darkPalette()
{
    QPalette palette;
    palette.setColor(QPalette::Window, QColor(0x2b, 0x2b, 0x2b));
    palette.setColor(QPalette::WindowText, QColor(0xe8, 0xe8, 0xe8));
    palette.setColor(QPalette::Base, QColor(0x1e, 0x1e, 0x1e));
    palette.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    palette.setColor(QPalette::Text, QColor(0xe8, 0xe8, 0xe8));
    palette.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    palette.setColor(QPalette::ButtonText, QColor(0xe8, 0xe8, 0xe8));
    palette.setColor(QPalette::Highlight, QColor(0x2a, 0x82, 0xda));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    return palette;
}

// Item views and a form, in the font, style and palette given.
static int itemViews(const QString &folder, const QString &family, const QString &style, bool dark,
                     const QString &prefix)
{
    QApplication::setStyle(QStyleFactory::create(style));
    QApplication::setPalette(dark ? darkPalette() : QApplication::style()->standardPalette());
    QFont font(family);
    font.setPixelSize(13);
    QApplication::setFont(font);

    QTableWidget table(4, 3);
    table.setHorizontalHeaderLabels({"Filename", "Size", "Modified"});
    const char *rows[4][3] = {{"notes.txt", "4 KB", "2024-01-09"},
                              {"atlas-cli.tar.gz", "18 MB", "2023-11-07"},
                              {"plan.odt", "92 KB", "2024-02-28"},
                              {"F11-layout.json", "0 K", "2024-03-15"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table.setItem(r, c, new QTableWidgetItem(rows[r][c]));
    table.resizeColumnsToContents();
    table.horizontalHeader()->setStretchLastSection(true);
    table.selectRow(2);
    table.resize(420, 160);
    save(table, folder, prefix + "-table",
         "Filename Size Modified\n1 notes.txt 4 KB 2024-01-09\n2 atlas-cli.tar.gz 18 MB 2023-11-07\n"
         "3 plan.odt 92 KB 2024-02-28\n4 F11-layout.json 0 K 2024-03-15\n");

    QTreeWidget tree;
    tree.setHeaderLabels({"Folder", "Items"});
    const char *folders[4][2] = {
        {"~/Documents/letters", "12"}, {"~/Projects/atlas-cli", "348"}, {"~/Music/Lindqvist", "57"}, {"/tmp", "3"}};
    for (const auto &entry : folders)
        tree.addTopLevelItem(new QTreeWidgetItem(QStringList{entry[0], entry[1]}));
    tree.setCurrentItem(tree.topLevelItem(1));
    tree.setColumnWidth(0, 220);
    tree.resize(340, 140);
    save(tree, folder, prefix + "-tree",
         "Folder Items\n~/Documents/letters 12\n~/Projects/atlas-cli 348\n~/Music/Lindqvist 57\n/tmp 3\n");

    QWidget form;
    auto *layout = new QFormLayout(&form);
    for (const auto &[label, value] : {std::pair{"Created:", "Tue Nov 7 14:32:10 2023"}, std::pair{"Size:", "0 K"},
                                       std::pair{"Customer:", "Lindqvist E-20417"}}) {
        auto *field = new QLineEdit(value);
        field->setReadOnly(true);
        layout->addRow(label, field);
    }
    layout->addRow(new QCheckBox("// keep comments"));
    auto *checked = new QCheckBox("© notice in every file");
    checked->setChecked(true);
    layout->addRow(checked);
    form.resize(360, 170);
    save(form, folder, prefix + "-form",
         "Created: Tue Nov 7 14:32:10 2023\nSize: 0 K\nCustomer: Lindqvist E-20417\n// keep comments\n"
         "© notice in every file\n");

    // Prose with typographic quotes over a small grey footer.
    QWidget about;
    auto *column = new QVBoxLayout(&about);
    column->addWidget(new QLabel("“Ready,” she said, ‘now’ — and pressed Start."));
    auto *footer = new QLabel("© 2024 Northwind Ltd · Privacy · Terms");
    QFont small = font;
    small.setPixelSize(12);
    footer->setFont(small);
    QPalette grey = footer->palette();
    grey.setColor(QPalette::WindowText, dark ? QColor(0x9a, 0x9a, 0x9e) : QColor(0x86, 0x86, 0x8b));
    footer->setPalette(grey);
    column->addWidget(footer);
    about.resize(380, 70);
    save(about, folder, prefix + "-about",
         "“Ready,” she said, ‘now’ — and pressed Start.\n© 2024 Northwind Ltd · Privacy · Terms\n");
    return 0;
}

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc == 6)
        return itemViews(argv[1], argv[2], argv[3], QByteArray(argv[4]) == "dark", argv[5]);
    QApplication::setStyle("Fusion");
    // A field's caret stays drawn instead of blinking.
    QApplication::setCursorFlashTime(0);
    QFont font("DejaVu Sans");
    font.setPixelSize(13);
    QApplication::setFont(font);
    const QString folder = argv[1];

    QMenu menu;
    menu.addAction("New Tab")->setShortcut(QKeySequence("Ctrl+T"));
    menu.addAction("Open File...")->setShortcut(QKeySequence("Ctrl+O"));
    menu.addAction("Save As...")->setShortcut(QKeySequence("Ctrl+Shift+S"));
    menu.addSeparator();
    menu.addAction("Reload")->setShortcut(QKeySequence("F5"));
    menu.addAction("Quit")->setShortcut(QKeySequence("Ctrl+Q"));
    menu.setActiveAction(menu.actions().at(1));
    save(menu, folder, "qt-menu",
         "New Tab Ctrl+T\nOpen File... Ctrl+O\nSave As... Ctrl+Shift+S\nReload F5\nQuit Ctrl+Q\n");

    QTableWidget table(4, 3);
    table.setHorizontalHeaderLabels({"Name", "Size", "Modified"});
    const char *rows[4][3] = {{"report.pdf", "1.2 MB", "2024-03-01"},
                              {"Illustration.svg", "88 KB", "2024-02-17"},
                              {"notes.txt", "4 KB", "2024-01-09"},
                              {"backup.tar.gz", "310 MB", "2023-12-30"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            table.setItem(r, c, new QTableWidgetItem(rows[r][c]));
    table.verticalHeader()->hide();
    table.resizeColumnsToContents();
    table.horizontalHeader()->setStretchLastSection(true);
    table.selectRow(1);
    table.resize(360, 150);
    save(table, folder, "qt-table",
         "Name Size Modified\nreport.pdf 1.2 MB 2024-03-01\nIllustration.svg 88 KB 2024-02-17\n"
         "notes.txt 4 KB 2024-01-09\nbackup.tar.gz 310 MB 2023-12-30\n");

    QWidget wizard;
    auto *layout = new QVBoxLayout(&wizard);
    auto *title = new QLabel("<b>Connect your account</b>");
    layout->addWidget(title);
    layout->addWidget(new QLabel("Enter the server address and your user name."));
    auto *server = new QLineEdit("imap.example.org");
    layout->addWidget(server);
    server->setFocus();
    layout->addWidget(new QCheckBox("Use an encrypted connection"));
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(new QPushButton("< Back"));
    buttons->addWidget(new QPushButton("Next >"));
    buttons->addWidget(new QPushButton("Cancel"));
    layout->addLayout(buttons);
    wizard.resize(400, 160);
    save(wizard, folder, "qt-wizard",
         "Connect your account\nEnter the server address and your user name.\nimap.example.org\n"
         "Use an encrypted connection\n< Back Next > Cancel\n");
    return 0;
}
