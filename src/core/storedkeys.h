#pragma once

// Every value the program keeps in the per-user settings store: section, key, the width a
// number is read at, and the default used when the key is absent or unusable.
struct StoredKey
{
    enum Kind
    {
        Int16,
        Int32,
        Text
    };

    const char *section;
    const char *key;
    Kind kind;
    const char *defaultValue;
};

namespace StoredKeys {
inline constexpr StoredKey MainChkGrid{"Main", "chkGrid", StoredKey::Int16, "0"};
inline constexpr StoredKey MainChkData{"Main", "chkData", StoredKey::Int16, "0"};
inline constexpr StoredKey MainOption1{"Main", "Option1", StoredKey::Int16, "2"};
inline constexpr StoredKey MainTxtMinVt{"Main", "txtMinVt", StoredKey::Text, "0"};
inline constexpr StoredKey MainTxtMaxVt{"Main", "txtMaxVt", StoredKey::Text, "88"};
inline constexpr StoredKey MainTxtMinHz{"Main", "txtMinHz", StoredKey::Text, "0"};
inline constexpr StoredKey MainTxtMaxHz{"Main", "txtMaxHz", StoredKey::Text, "88"};
inline constexpr StoredKey MainAutoRange{"Main", "AutoRange", StoredKey::Int16, "0"};
inline constexpr StoredKey GlobalPort{"Global", "Port", StoredKey::Int16, "1"};
inline constexpr StoredKey GlobalBaudRate{"Global", "BaudRate", StoredKey::Int32, "115200"};
inline constexpr StoredKey DownloadOptionOpt{"DownloadOption", "Opt", StoredKey::Int16, "2"};
inline constexpr StoredKey SurfacePolyBorder{"3D", "SurfacePolyBorder", StoredKey::Int16, "0"};
inline constexpr StoredKey WindowState3D{"3D", "WindowState", StoredKey::Int16, "0"};

// Section "Main" in the order the main window restores and stores it.
inline constexpr StoredKey MainInOrder[] = {MainChkGrid,  MainChkData,  MainOption1,  MainTxtMinVt,
                                            MainTxtMaxVt, MainTxtMinHz, MainTxtMaxHz, MainAutoRange};
} // namespace StoredKeys
