// A drag source for the tests of the real client: a small window at the place given that,
// when the mouse is pressed on it, starts a drag of the URLs given (as text/uri-list and
// text/plain), as a browser or a file manager does, and ends with 0 when the drop was taken.
// Usage: drag_source <x> <y> <url>...
#include <QApplication>
#include <QDrag>
#include <QMimeData>
#include <QMouseEvent>
#include <QTimer>
#include <QUrl>
#include <QWidget>

namespace {

class CSource : public QWidget {
public:
    explicit CSource(QList<QUrl> urls) : m_urls(std::move(urls)) {
        setWindowTitle(QStringLiteral("Drag Source"));
    }

protected:
    void mousePressEvent(QMouseEvent*) override {
        auto* data = new QMimeData;
        data->setUrls(m_urls);
        QStringList lines;
        for (const QUrl& u : m_urls) lines << u.toString();
        data->setText(lines.join(u'\n'));
        auto* drag = new QDrag(this);
        drag->setMimeData(data);
        const Qt::DropAction done = drag->exec(Qt::CopyAction);
        // The target asks for the data once the drop is over: the source stays to answer.
        const int code = done == Qt::CopyAction ? 0 : 3;
        QTimer::singleShot(1500, [code] { QApplication::exit(code); });
    }

private:
    QList<QUrl> m_urls;
};

}  // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc < 4) return 2;
    QList<QUrl> urls;
    for (int i = 3; i < argc; ++i) urls << QUrl(QString::fromLocal8Bit(argv[i]));
    CSource source(urls);
    source.setGeometry(std::atoi(argv[1]), std::atoi(argv[2]), 160, 100);
    source.show();
    return app.exec();
}
