//+------------------------------------------------------------------+
//| SampleCloseAll.mq4                                               |
//| Closes every market order that SampleTrend opened on the chart's |
//| symbol; part of the eapack sample product.                       |
//+------------------------------------------------------------------+
#property copyright "Example Trading Tools"
#property link      "https://www.example.com"
#property version   "1.20"
#property strict
#property show_inputs

input int Magic = 720415;

void OnStart()
  {
   int closed = 0;
   for(int i = OrdersTotal() - 1; i >= 0; i--)
     {
      if(!OrderSelect(i, SELECT_BY_POS) || OrderSymbol() != Symbol() || OrderMagicNumber() != Magic)
         continue;
      double price = OrderType() == OP_BUY ? Bid : Ask;
      if(OrderType() <= OP_SELL && OrderClose(OrderTicket(), OrderLots(), price, 3))
         closed++;
     }
   PrintFormat("SampleCloseAll: %d orders closed", closed);
  }
//+------------------------------------------------------------------+
