/*
 * Lets the person pick an xBase table and its fields when no command line names them.
 * ChooseDataAndFields loops between a file dialog and a TFieldChooser for the chosen table. The
 * file dialog starts in the folder kept in an INI file under WindowsFolder(). A table that fails
 * to open, or that has no text field, sends the loop back to the file dialog. The chooser holds
 * two checkable lists and records crosstab ticks in tick order in CrossChosen. After every change
 * it rebuilds the command line through CommandLine, which enables OK and shows the crosstab order.
 */
#include "app/ui/field_chooser.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QListWidget>
#include <QMessageBox>
#include <QPushButton>
#include <filesystem>

#include "app/folders.h"
#include "app/ui/qt_user_interface.h"
#include "core/ini_file.h"

namespace kelvanor::app::ui {

namespace {

// The INI file in WindowsFolder() and its section, where the key "Folder" keeps the folder of the
// last data file chosen.
constexpr const char *StartFile = "OPENFILE.INI";
constexpr const char *StartSection = "Open data file";

// The row shows name and kind, as "NOTES  (character)", while Qt::UserRole keeps the bare name
// "NOTES"; CommandLine and CrossChosen compare that bare name.
QListWidgetItem *AddField(QListWidget *list, const FieldOffer &field, bool checked) {
  auto *item = new QListWidgetItem(ToQt(field.Name + "  (" + field.Kind + ")"), list);
  item->setData(Qt::UserRole, ToQt(field.Name));
  item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable | Qt::ItemIsSelectable);
  item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
  return item;
}

// A missing file, or any std::exception while reading it, gives an empty string, so the file
// dialog gets no start folder of its own.
std::string LastFolder() {
  try {
    const std::string file = WindowsFolder() + StartFile;
    if (FileExists(file)) return core::IniFile(file).ReadString(StartSection, "Folder", "");
  } catch (const std::exception &) {
  }
  return {};
}

void RememberFolder(const std::string &folder) {
  try {
    const std::string file = WindowsFolder() + StartFile;
    // The folder is created first so that the INI file can be written even before the folder
    // exists.
    std::filesystem::create_directories(WindowsFolder());
    core::IniFile ini(file);
    ini.WriteString(StartSection, "Folder", folder);
    ini.UpdateFile();
  } catch (const std::exception &) {
    // Remembering the folder is a convenience; the start goes on without it.
  }
}

}  // namespace

TFieldChooser::TFieldChooser(const std::string &dataFile, const FieldOffers &offers,
                             QWidget *parent)
    : QDialog(parent), DataFile(dataFile) {
  setObjectName("FieldChooser");
  setWindowTitle("Choose the fields");
  auto *layout = new QGridLayout(this);
  FileLabel = new QLabel(ToQt("Data file: " + dataFile), this);
  FileLabel->setObjectName("FileLabel");
  FileLabel->setWordWrap(true);
  layout->addWidget(FileLabel, 0, 0, 1, 2);
  auto *textLabel = new QLabel("&Text variables (at least one):", this);
  auto *crossLabel = new QLabel("C&rosstab variables (optional):", this);
  TextFields = new QListWidget(this);
  TextFields->setObjectName("TextFields");
  CrossFields = new QListWidget(this);
  CrossFields->setObjectName("CrossFields");
  TextFields->setMinimumSize(200, 160);
  CrossFields->setMinimumSize(200, 160);
  textLabel->setBuddy(TextFields);
  crossLabel->setBuddy(CrossFields);
  layout->addWidget(textLabel, 1, 0);
  layout->addWidget(crossLabel, 1, 1);
  layout->addWidget(TextFields, 2, 0);
  layout->addWidget(CrossFields, 2, 1);
  CrossOrder = new QLabel(this);
  CrossOrder->setObjectName("CrossOrder");
  CrossOrder->setWordWrap(true);
  layout->addWidget(CrossOrder, 3, 0, 1, 2);
  auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
  OKBtn = buttons->button(QDialogButtonBox::Ok);
  CancelBtn = buttons->button(QDialogButtonBox::Cancel);
  layout->addWidget(buttons, 4, 0, 1, 2);
  layout->setRowStretch(2, 1);

  // Only the first text field starts ticked, so the dialog opens with a complete choice;
  // ChooseDataAndFields never opens it without text fields.
  for (std::size_t i = 0; i < offers.Text.size(); ++i) AddField(TextFields, offers.Text[i], i == 0);
  for (const FieldOffer &field : offers.Cross) AddField(CrossFields, field, false);
  // A character field can be tabulated too: it is offered on both sides, and a field ticked as
  // text is not taken as crosstab variable.
  for (const FieldOffer &field : offers.Text)
    if (field.Kind == "character") AddField(CrossFields, field, false);

  connect(TextFields, &QListWidget::itemChanged, this, [this] { Update(); });
  // Erasing the name and pushing it back only when ticked keeps CrossChosen in tick order. Tick
  // AGE, then SEX, then untick and tick AGE again, and the order is SEX, AGE. The handlers are
  // connected after the lists are filled, so the starting ticks never pass through them.
  connect(CrossFields, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
    const std::string name = FromQt(item->data(Qt::UserRole).toString());
    std::erase(CrossChosen, name);
    if (item->checkState() == Qt::Checked) CrossChosen.push_back(name);
    Update();
  });
  connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
  connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
  resize(560, 400);
  // Runs once so that OK and the order label match the starting ticks.
  Update();
}

std::vector<std::string> TFieldChooser::CommandLine() const {
  std::vector<std::string> texts, crosses;
  for (int i = 0; i < TextFields->count(); ++i)
    if (TextFields->item(i)->checkState() == Qt::Checked)
      texts.push_back(FromQt(TextFields->item(i)->data(Qt::UserRole).toString()));
  // A field ticked in both lists goes as a text variable only, and the crosstab variables keep
  // CrossChosen's tick order, not the list's order.
  for (const std::string &name : CrossChosen)
    if (std::find(texts.begin(), texts.end(), name) == texts.end()) crosses.push_back(name);
  return CommandLineFor(DataFile, texts, crosses);
}

void TFieldChooser::Update() {
  const std::vector<std::string> line = CommandLine();
  // OK needs more than one entry before "/": the data file and at least one text variable. For
  // {"A.DBF", "NOTES", "/", "AGE"} the distance is 2 and OK is enabled; with no text ticked it is
  // 1. Without "/", the whole length counts.
  const auto slash = std::find(line.begin(), line.end(), "/");
  OKBtn->setEnabled(slash - line.begin() > 1);
  std::string order;
  if (slash != line.end())
    for (auto it = slash + 1; it != line.end(); ++it) order += (order.empty() ? "" : ", ") + *it;
  CrossOrder->setText(order.empty() ? QStringLiteral("No crosstab variable")
                                    : ToQt("Crosstab variables in this order: " + order));
}

std::vector<std::string> ChooseDataAndFields(QWidget *parent) {
  std::string folder = LastFolder();
  while (true) {
    QFileDialog dialog(parent, "Open data file", ToQt(folder));
    dialog.setObjectName("OpenDataFile");
    dialog.setNameFilters({"xBase tables (*.dbf *.DBF *.Dbf)", "All files (*)"});
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {};
    const std::string path = FromQt(dialog.selectedFiles().front());
    // The folder is remembered as soon as a file is picked, even when the table then fails to
    // open, and the next file dialog of the loop starts there.
    folder = FolderOf(path);
    RememberFolder(folder);
    FieldOffers offers;
    try {
      offers = OfferFields(*xbase::Table::Open(path, xbase::OpenMode::Shared, true));
    } catch (const std::exception &error) {
      QMessageBox::critical(parent, "Kelvanor", ToQt(error.what()));
      // The error ends this attempt only; the loop opens the file dialog again.
      continue;
    }
    if (offers.Text.empty()) {
      QMessageBox::critical(parent, "Kelvanor",
                            ToQt("The data file " + path +
                                 " has no character or memo field whose text could be analysed."));
      continue;
    }
    TFieldChooser chooser(path, offers, parent);
    // Cancelling the chooser goes back to the file dialog; only cancelling the file dialog leaves
    // with an empty result.
    if (chooser.exec() == QDialog::Accepted) return chooser.CommandLine();
  }
}

}  // namespace kelvanor::app::ui
