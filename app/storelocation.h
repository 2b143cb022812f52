#pragma once

#include <QString>

namespace app {

// Where the program keeps its draw store and finds its settings. Both lie beside the program, as
// they always have, unless that folder cannot be written: a program unzipped into Program Files
// or installed into /usr/bin would lose every download. Then the store is the user's own, in the
// user's data folder, made on the first start from a copy of the store beside the program (or
// new and empty where there is none); the file beside the program is never written.
struct FileLocations
{
    // The folder of kerudat.mdb.
    QString storeDirectory;
    // suanhaotong.ini beside the program; the one in the user's data folder where none is there.
    QString settingsFile;
    // The settings file to name to a player who wants to set something: the one read, where it
    // is there; where no file is, the one the program reads once it is made: beside a portable
    // program whose folder can be written, else the user's.
    QString settingsFileToEdit;
};

// How the program came onto the machine, known from how it was built. The zip and a build folder
// are portable: the store lies beside the program where it can. A package or a setup program
// installs it for everyone: its folder is never written, even where it could be (root's /usr/bin,
// an administrator's Program Files), so every user keeps a store of their own.
enum class Form
{
    Portable,
    Installed,
};

// The user's data folder of this program: %LOCALAPPDATA%\算号通 on Windows,
// $XDG_DATA_HOME/suanhaotong (~/.local/share/suanhaotong) elsewhere. Not created here.
QString userDataDirectory();

// Whether the program can keep its store in directory: a file can be made and removed there, and
// the store there, if any, can be opened for writing. Tried rather than read from permission
// bits, which an administrator or an access list overrides.
bool canKeepStoreIn(const QString &directory);

// Chooses the store and settings, making the user's folder and store when they are needed.
// Portable: where the user's store cannot be made, the store beside the program is read as it is;
// suanhaotong.ini beside the program comes before the user's. Installed: the store is always the
// user's, even one that cannot be made (the start then warns about it); the user's suanhaotong.ini
// comes before one shipped beside the program.
FileLocations
chooseFileLocations(const QString &programDirectory, const QString &userDirectory, Form form = Form::Portable);

} // namespace app
