#pragma once

#include "core/platform/log.h"
#include "home/data/datasource/api_response.h"

#include <QJsonObject>
#include <QList>
#include <QObject>

#include <functional>
#include <optional>

// What a server list shows: a fetch under way (the items shown stay), the answer of the last
// fetch (items, or none when the server had none), or a failure (not loading, not a success).
template <typename Item>
struct ServerListState {
    bool isLoading = false;
    bool isSuccess = false;
    std::optional<QList<Item>> items;
};

// The signal half of a paged list (templates cannot declare signals).
class PagedListNotifier : public QObject {
    Q_OBJECT
public:
    using QObject::QObject;

    // Pages of ten: 25 items are 3 pages, 10 are 1, none are 0.
    static int pageCountFor(qint64 totalCount);
    // The object under "data" of an answer's body; throws json::ParseError without one.
    static QJsonObject dataOf(const ApiSuccessResponse& success);

signals:
    void stateChanged();
    // A fetch has ended with an answer of the server (a list or an empty one).
    void answered();
};

// A list the server hands out ten items a page: page 1 when asked first, further pages appended,
// and a reload from page 1. One fetch at a time; a page number moves on only when its fetch
// starts, so no page is skipped, and a reload asked for during a fetch runs once that fetch ends.
template <typename Item>
class PagedList : public PagedListNotifier {
public:
    using State = ServerListState<Item>;
    // Asks the server for a page ("1", "2", …) and hands the answer to done.
    using Fetch = std::function<void(const QString& page, const QObject* context, std::function<void(const APIResponse&)> done)>;
    struct Page {
        QList<Item> items;
        qint64 totalCount = 0;
    };
    // Reads the object under "data" into a page; throws json::ParseError when it cannot.
    using Read = std::function<Page(const QJsonObject& data)>;

    PagedList(Fetch fetch, Read read, QObject* parent = nullptr)
        : PagedListNotifier(parent)
        , fetch_(std::move(fetch))
        , read_(std::move(read))
    {
    }

    const State& state() const { return state_; }
    int currentPage() const { return currentPage_; }
    int totalPages() const { return totalPages_; }
    // More pages than those asked for so far: the list ends with a row that asks for the next.
    bool hasMorePages() const { return currentPage_ < totalPages_; }

    // Asks for the current page (page 1 at first).
    void fetchComplaintStatusListFromServer()
    {
        if (state_.isLoading) {
            Log::write(QStringLiteral("fetchLessonListFromServer already busy in fetching data"));
            return;
        }
        publish(State {true, false, state_.items});
        fetch_(QString::number(currentPage_), this, [this](const APIResponse& response) { take(response); });
    }

    void loadNextPage()
    {
        if (state_.isLoading || !(currentPage_ < totalPages_ && totalPages_ > 1))
            return;
        ++currentPage_;
        fetchComplaintStatusListFromServer();
    }

    // Page 1 again, replacing the list.
    void refreshDataAfterPop()
    {
        if (state_.isLoading) {
            reloadPending_ = true;
            return;
        }
        currentPage_ = 1;
        totalPages_ = 1;
        fetchComplaintStatusListFromServer();
    }

private:
    void take(const APIResponse& response)
    {
        if (!response.isSuccess()) {
            publish(State {false, false, std::nullopt});
        } else {
            try {
                const Page page = read_(dataOf(response.success()));
                if (page.totalCount <= 0) {
                    publish(State {false, true, std::nullopt});
                } else {
                    totalPages_ = pageCountFor(page.totalCount);
                    if (page.items.isEmpty())
                        publish(State {false, true, std::nullopt});
                    else if (currentPage_ == 1)
                        publish(State {false, true, page.items});
                    else
                        publish(State {false, true, state_.items.value_or(QList<Item> {}) + page.items});
                }
                emit answered();
            } catch (const std::exception& e) {
                Log::write(QStringLiteral("Exception occured in fetching status list from server ")
                    + QString::fromUtf8(e.what()));
                publish(State {false, false, std::nullopt});
            }
        }
        if (reloadPending_) {
            reloadPending_ = false;
            refreshDataAfterPop();
        }
    }
    void publish(State state)
    {
        state_ = std::move(state);
        emit stateChanged();
    }

    Fetch fetch_;
    Read read_;
    State state_;
    int currentPage_ = 1;
    int totalPages_ = 0;
    bool reloadPending_ = false;
};
