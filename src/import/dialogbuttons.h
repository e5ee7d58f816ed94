#pragma once
// The "&Ok" / "&Annulla" row that the import windows share.

class QHBoxLayout;
class QPushButton;
class QString;
class QWidget;

// Creates both buttons (Ok the default one) in a right-aligned row.
QHBoxLayout* OkAnnullaRow(QWidget* parent, const QString& okTip, QPushButton** ok, QPushButton** annulla);
