// Two small controls that layouts place: a panel with a border and bevels,
// and a paint box that shows the pictures copied onto it.
#pragma once

#include <QImage>
#include <QWidget>

namespace vcl {

// A panel: filled with the button-face colour, framed by an optional single
// (sunken, two-pixel) border, then an outer and an inner bevel. Children
// whose "alignClient" property is true fill the space inside the frame.
class TPanel : public QWidget {
  Q_OBJECT
 public:
  enum Bevel { bvNone, bvLowered, bvRaised };
  Q_ENUM(Bevel)
  Q_PROPERTY(Bevel bevelOuter READ bevelOuter WRITE setBevelOuter)
  Q_PROPERTY(Bevel bevelInner READ bevelInner WRITE setBevelInner)
  Q_PROPERTY(int bevelWidth READ bevelWidth WRITE setBevelWidth)
  Q_PROPERTY(bool borderSingle READ borderSingle WRITE setBorderSingle)

  explicit TPanel(QWidget* parent = nullptr);

  Bevel bevelOuter() const { return outer_; }
  void setBevelOuter(Bevel b);
  Bevel bevelInner() const { return inner_; }
  void setBevelInner(Bevel b);
  int bevelWidth() const { return bevelWidth_; }
  void setBevelWidth(int w);
  bool borderSingle() const { return single_; }
  void setBorderSingle(bool on);

  // Width of the frame on each side: border plus bevels.
  int FrameWidth() const;
  // Makes the panel fill its parent's client area, and lays out its own
  // client-aligned children at once.
  void AlignToParentClient();
  // Lays out the client-aligned children.
  void AlignControls();

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  void UpdateFrame();
  Bevel outer_ = bvRaised;
  Bevel inner_ = bvNone;
  int bevelWidth_ = 1;
  bool single_ = false;
};

// A paint box: it draws nothing of its own, so what lies behind it shows,
// until a picture is copied onto it; the copy reaches the screen at once.
class TPaintBox : public QWidget {
  Q_OBJECT
 public:
  Q_PROPERTY(bool alignClient READ alignClient WRITE setAlignClient)

  explicit TPaintBox(QWidget* parent = nullptr);

  bool alignClient() const { return alignClient_; }
  void setAlignClient(bool on) { alignClient_ = on; }

  // Copies a whole picture onto the box, top left corner at (0, 0).
  void Draw(const QImage& picture);
  // Forgets the last picture.
  void Clear();
  // The last picture copied (null when none).
  const QImage& Picture() const { return picture_; }
  // Number of pictures copied so far.
  int CopyCount() const { return copies_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool alignClient_ = false;
  QImage picture_;
  int copies_ = 0;
};

}  // namespace vcl
