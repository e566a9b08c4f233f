/*
 * TStrings keeps lines and calls OnChange after every Clear or Add; TQuery sets that to Close, and
 * both ExecSQL and Open close first, then send the joined text to the driver that Session picks
 * for DatabaseName.
 */
#include "db/engine/query.h"

#include "db/engine/database.h"
#include "db/engine/driver.h"

void TStrings::Clear()
{
    lines_.clear();
    if (OnChange) OnChange();
}

void TStrings::Add(const std::string& line)
{
    lines_.push_back(line);
    if (OnChange) OnChange();
}

std::string TStrings::Text() const
{
    std::string text;
    for (std::size_t i = 0; i < lines_.size(); ++i)
        text += (i ? "\r\n" : "") + lines_[i];
    return text;
}

TQuery::TQuery()
{
    SQL.OnChange = [this] { Close(); };
}

void TQuery::ExecSQL()
{
    Close();
    Session().DriverFor(DatabaseName).execute(SQL.Text());
}

void TQuery::Open()
{
    Close();
    ResultSet result = Session().DriverFor(DatabaseName).query(SQL.Text());
    open(result.columns);
    setRows(std::move(result.rows));
}
