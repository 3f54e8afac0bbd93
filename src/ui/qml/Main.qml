import QtQuick
Window { width: 393; height: 852; visible: true; color: "black" }
